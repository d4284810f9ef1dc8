// The platform's sources served from Qt's loop: timers with their procedures and posted
// messages keep being dispatched while a modal window runs, and GetMessageW still works.
#include <gtest/gtest.h>

#include <QDialog>
#include <QTimer>
#include <chrono>

#include "support/InProcess.h"
#include "support/LoopWatchdog.h"
#include "support/TempDevice.h"

namespace {

int ticks = 0;
void CountTick(HWND, UINT message, UINT_PTR, DWORD) {
    if (message == WM_TIMER)
        ++ticks;
}

TEST(QtEventLoop, PlatformTimersFireInsideAModalDialog) {
    mxbtest::TempDevice device;
    uitest::EnsureInProcessApplication();
    ticks = 0;
    UINT_PTR timer = SetTimer(nullptr, 7, 10, &CountTick);
    ASSERT_NE(timer, 0u);
    QDialog dialog;
    QTimer check;
    // The dialog ends once the platform's timer has fired three times, or after ten seconds
    // without that, so a timer that never fires fails the test instead of hanging it.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (ticks >= 3)
            dialog.accept();
        else if (std::chrono::steady_clock::now() > deadline)
            dialog.reject();
    });
    check.start(5);
    int ended = dialog.exec();
    KillTimer(nullptr, timer);
    EXPECT_EQ(ended, QDialog::Accepted)
        << "the platform's timer fired " << ticks << " times in ten seconds of a modal dialog";
    EXPECT_GE(ticks, 3);
}

TEST(QtEventLoop, GetMessageWTakesPostedMessagesAndTimersFromQtsLoop) {
    mxbtest::TempDevice device;
    uitest::EnsureInProcessApplication();
    MSG message{};
    // Binds this process's queue to the test's device before anything is posted to it.
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
    mxbtest::LoopWatchdog watchdog;
    ASSERT_TRUE(PostMessageW(nullptr, WM_USER + 9, 1, 2));
    ASSERT_EQ(GetMessageW(&message, nullptr, 0, 0), TRUE);
    EXPECT_EQ(message.message, WM_USER + 9u)
        << "the posted message did not come before the watchdog";
    EXPECT_EQ(message.wParam, 1u);

    SetTimer(nullptr, 8, 10, nullptr);
    ASSERT_EQ(GetMessageW(&message, nullptr, 0, 0), TRUE);
    EXPECT_EQ(message.message, WM_TIMER);
    EXPECT_EQ(message.wParam, 8u) << "timer 8 (10 ms) did not fire before the watchdog";
    KillTimer(nullptr, 8);
}

}  // namespace
