/*
 * Lets a test run the program's windows inside its own process and act on them while they are
 * open. The application is set up first. A test then registers actions for a window title before
 * it opens the window, and timers of the event loop run them once that window is visible, so
 * something must keep the loop turning. Requests to a window go through the same automation
 * answers as outside ones.
 */
#include "InProcess.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QTimer>

#include "core/WindowLookup.h"
#include "ui/Application.h"
#include "ui/Automation.h"

namespace uitest {

void EnsureInProcessApplication() {
    // Set before the application is made, because Qt reads the variable when it chooses its
    // platform plugin; "offscreen" needs no display.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ui::EnsureApplication();
}

void WhenWindowIsUp(const std::wstring& title, std::function<void(HWND)> act) {
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, title, act] {
        HWND window = FindWindowByTitle(title);
        if (!window || !IsWindowVisible(window))
            return;
        // Stopped before the action runs. An action may run an event loop of its own, and the
        // timer would otherwise fire again inside it.
        poll->stop();
        poll->deleteLater();
        act(window);
    });
    poll->start();
}

void InTurns(const std::wstring& title, std::vector<std::function<void(HWND)>> steps) {
    if (steps.empty())
        return;
    std::function<void(HWND)> first = steps.front();
    steps.erase(steps.begin());
    WhenWindowIsUp(title, [title, first, rest = std::move(steps)](HWND window) {
        first(window);
        // The remaining steps are registered after the first has returned, which keeps them in
        // order and looks the window up again for each.
        InTurns(title, rest);
    });
}

std::string Automate(HWND window, const std::string& request) {
    platform::Result<std::string> answer = ui::AnswerAutomation(window, request);
    EXPECT_TRUE(answer.ok()) << request << ": " << (answer.ok() ? "" : answer.message());
    return answer.ok() ? answer.value() : std::string();
}

}  // namespace uitest
