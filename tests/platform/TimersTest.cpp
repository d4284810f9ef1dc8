// Timers: WM_TIMER comes only while the thread takes messages, at most one per timer waits,
// and a timer's procedure is called through DispatchMessageW.
#include <gtest/gtest.h>

#include <vector>

#include "platform/clock/Clock.h"
#include "platform/windows/Windows.h"
#include "support/LoopWatchdog.h"
#include "support/TempDevice.h"

namespace {

using mxbtest::TempDevice;

// Lets thread and window timers run against real time on a temporary device and checks which
// callback each message reaches. Procedure and Other append to calls, and TimerWindow appends to
// windowTimers, so a test learns what DispatchMessageW did by reading those two vectors. They are
// shared by the whole file because the callbacks receive no pointer of the test's own, and SetUp
// empties them before each test. Timers belong to the thread that set them, so the tests set, pump
// and kill them on one thread.
struct Call {
    HWND window;
    UINT message;
    UINT_PTR id;
};
std::vector<Call> calls;

void Procedure(HWND window, UINT message, UINT_PTR id, DWORD) {
    calls.push_back({window, message, id});
}
// Leaves an entry too, so a dispatch that wrongly followed the address in the message would make
// calls non-empty and fail the test.
void Other(HWND, UINT, UINT_PTR, DWORD) {
    calls.push_back({nullptr, 0, 0});
}

std::vector<UINT_PTR> windowTimers;
// For WM_TIMER, wParam holds the timer's identifier, which is what gets recorded.
LRESULT TimerWindow(HWND, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_TIMER)
        windowTimers.push_back(wParam);
    return 0;
}

class TimersTest : public ::testing::Test {
  protected:
    void SetUp() override {
        calls.clear();
        windowTimers.clear();
    }
    TempDevice device_;
};

TEST_F(TimersTest, AThreadTimerFiresItsProcedureDuringAMessageLoop) {
    // The wake-up step's timer: a thread timer asked for with identifier 12.
    ASSERT_EQ(SetTimer(nullptr, 12, 20, Procedure), 12u);
    MSG m;
    mxbtest::LoopWatchdog watchdog;
    // Each dispatched message adds one call, so the loop ends after the third. GetMessageW gives 0
    // for WM_QUIT and -1 on an error, and both end it early.
    while (calls.size() < 3 && GetMessageW(&m, nullptr, 0, 0) > 0) {
        EXPECT_EQ(m.message, static_cast<UINT>(WM_TIMER));
        DispatchMessageW(&m);
    }
    ASSERT_EQ(calls.size(), 3u) << "calls of the 20 ms timer in the watchdog's ten seconds";
    for (const Call& c : calls) {
        EXPECT_EQ(c.window, nullptr);
        EXPECT_EQ(c.message, static_cast<UINT>(WM_TIMER));
        EXPECT_EQ(c.id, 12u);
    }
    EXPECT_TRUE(KillTimer(nullptr, 12));
    EXPECT_FALSE(KillTimer(nullptr, 12)) << "killed already";
}

TEST_F(TimersTest, AThreadTimerFiresDuringAPeekAndSleepWait) {
    ASSERT_EQ(SetTimer(nullptr, 12, 20, Procedure), 12u);
    // The shape of the wait for a Bluetooth stack: take messages 0 to 1023, then sleep.
    for (int sleeps = 0; sleeps < 500 && calls.size() < 3; ++sleeps) {
        MSG m;
        // WM_TIMER is 0x113, which is 275, so it lies inside the range 0 to 1023.
        while (PeekMessageW(&m, nullptr, 0, 1023, PM_REMOVE))
            DispatchMessageW(&m);
        // PeekMessageW does not block, so the sleep is what lets time pass. At most 500 sleeps of
        // 10 ms bound the wait at about five seconds, while three periods need about 60 ms.
        Sleep(10);
    }
    EXPECT_GE(calls.size(), 3u);
    KillTimer(nullptr, 12);
}

TEST_F(TimersTest, ATimerWaitsForTheThreadAndQueuesOnlyOnce) {
    ASSERT_EQ(SetTimer(nullptr, 7, 10, Procedure), 7u);
    Sleep(60);  // several periods pass while nobody takes messages
    EXPECT_TRUE(calls.empty()) << "nothing fires on its own";
    MSG m;
    ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_TIMER));
    EXPECT_EQ(m.wParam, 7u);
    EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE))
        << "one WM_TIMER however long it waited";
    // Timer 7 is still running, so the new identifier must differ from it as well as from 0,
    // SetTimer's failure value.
    UINT_PTR fresh = SetTimer(nullptr, 0, 10, Procedure);
    EXPECT_NE(fresh, 0u) << "a thread timer that asks for no identifier gets one";
    EXPECT_NE(fresh, 7u);
    KillTimer(nullptr, 7);
    KillTimer(nullptr, fresh);
}

TEST_F(TimersTest, WindowTimersGoToTheWindowAndEndWithIt) {
    WNDCLASSW c{};
    c.lpfnWndProc = TimerWindow;
    c.lpszClassName = L"TimerWindow";
    RegisterClassW(&c);
    HWND window = CreateWindowExW(0, L"TimerWindow", L"Graph", 0, 0, 0, 1, 1, nullptr, nullptr,
                                  nullptr, nullptr);
    ASSERT_TRUE(window);
    // Without a procedure, DispatchMessageW hands WM_TIMER to the window's own procedure.
    ASSERT_EQ(SetTimer(window, 1, 10, nullptr), 1u);
    MSG m;
    mxbtest::LoopWatchdog watchdog;
    while (windowTimers.empty() && GetMessageW(&m, nullptr, 0, 0) > 0)
        DispatchMessageW(&m);
    EXPECT_EQ(windowTimers, std::vector<UINT_PTR>{1})
        << "the 10 ms timer did not fire in the watchdog's ten seconds";
    // m still holds the message that ended the loop.
    EXPECT_EQ(m.hwnd, window);

    EXPECT_EQ(SetTimer(reinterpret_cast<HWND>(0x7FFFFFF0), 1, 10, nullptr), 0u) << "no such window";
    ASSERT_TRUE(DestroyWindow(window));
    EXPECT_FALSE(KillTimer(window, 1)) << "destroying the window killed its timer";
}

TEST_F(TimersTest, APostedTimerMessageCallsOnlyTheProcedureOfALiveTimer) {
    // A period of 100 seconds keeps both timers from firing by themselves, so the message taken in
    // each case is the posted one.
    ASSERT_EQ(SetTimer(nullptr, 3, 100000, Procedure), 3u);
    ASSERT_EQ(SetTimer(nullptr, 4, 100000, Procedure), 4u);
    KillTimer(nullptr, 4);
    struct Case {
        UINT_PTR id;
        TIMERPROC procedure;
        bool called;
        const char* why;
    };
    const Case cases[] = {
        {3, Procedure, true, "the live timer and its own procedure"},
        {3, Other, false, "another address than the timer's procedure"},
        {4, Procedure, false, "a timer that was killed"},
        {9, Procedure, false, "no such timer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        calls.clear();
        // A WM_TIMER carries the procedure's address in lParam, so the posted message has the same
        // form as a real one.
        ASSERT_TRUE(PostMessageW(nullptr, WM_TIMER, c.id, reinterpret_cast<LPARAM>(c.procedure)));
        MSG m;
        ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
        DispatchMessageW(&m);
        EXPECT_EQ(!calls.empty(), c.called);
    }
    KillTimer(nullptr, 3);
}

}  // namespace
