#include "support/InProcess.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <QTimer>
#include <chrono>
#include <filesystem>
#include <memory>

#include "core/WindowTitles.h"
#include "platform/base/Text.h"
#include "platform/storage/Device.h"
#include "ui/Application.h"
#include "ui/Automation.h"

using namespace core;

namespace uitest {

namespace {

// How long a window may take to come up, and to end once the test has acted on it, before
// the test fails: a test inside a modal run would otherwise wait for ever.
constexpr std::chrono::seconds kWindowBound{10};

std::filesystem::path CurrentDeviceFolder() {
    platform::Device* device = platform::Device::Current();
    return device ? device->Folder() : std::filesystem::path();
}

// Ends the modal run a test is stuck in, whichever of this process's windows it is.
void CloseOwnWindows() {
    for (const platform::WindowInfo& window : platform::ListWindows())
        if (!window.parent && window.pid == getpid())
            PostMessageW(window.handle, WM_CLOSE, 0, 0);
}

// Runs act once the window is up; with actEnds, act must end the window, and the watch stays
// until it has ended.
void ActWhenUp(const std::wstring& title, std::function<void(HWND)> act, bool actEnds) {
    struct Watch {
        std::filesystem::path device = CurrentDeviceFolder();
        std::chrono::steady_clock::time_point deadline =
            std::chrono::steady_clock::now() + kWindowBound;
        HWND acted = nullptr;
    };
    auto watch = std::make_shared<Watch>();
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, title, act, actEnds, watch] {
        auto stop = [poll] {
            poll->stop();
            poll->deleteLater();
        };
        // A watch left from an earlier test, whose device is gone, has nothing more to see.
        if (CurrentDeviceFolder() != watch->device)
            return stop();
        bool late = std::chrono::steady_clock::now() > watch->deadline;
        if (!watch->acted) {
            HWND window = FindWindowByTitle(title);
            if (window && IsWindowVisible(window)) {
                watch->acted = window;
                watch->deadline = std::chrono::steady_clock::now() + kWindowBound;
                act(window);
                if (!actEnds)
                    stop();
            } else if (late) {
                ADD_FAILURE() << "no window titled \"" << platform::ToUtf8(title)
                              << "\" came up within " << kWindowBound.count() << " s";
                CloseOwnWindows();
                stop();
            }
            return;
        }
        if (!IsWindow(watch->acted) || !IsWindowVisible(watch->acted))
            return stop();
        if (late) {
            ADD_FAILURE() << "the window titled \"" << platform::ToUtf8(title)
                          << "\" was still open " << kWindowBound.count()
                          << " s after the test acted on it";
            PostMessageW(watch->acted, WM_CLOSE, 0, 0);
            stop();
        }
    });
    poll->start();
}

}  // namespace

void EnsureInProcessApplication() {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ui::EnsureApplication();
}

void WhenWindowIsUp(const std::wstring& title, std::function<void(HWND)> act) {
    ActWhenUp(title, std::move(act), true);
}

void InTurns(const std::wstring& title, std::vector<std::function<void(HWND)>> steps) {
    if (steps.empty())
        return;
    std::function<void(HWND)> first = steps.front();
    steps.erase(steps.begin());
    bool last = steps.empty();
    ActWhenUp(
        title,
        [title, first, rest = std::move(steps)](HWND window) {
            first(window);
            InTurns(title, rest);
        },
        last);
}

std::string Automate(HWND window, const std::string& request) {
    platform::Result<std::string> answer = ui::AnswerAutomation(window, request);
    EXPECT_TRUE(answer.ok()) << request << ": " << (answer.ok() ? "" : answer.message());
    return answer.ok() ? answer.value() : std::string();
}

}  // namespace uitest
