/*
 * Checks the event calls of the Windows API against what the device remembers of them: a state, a
 * count of signals and a journal line for a named event, and nothing for one without a name. The
 * tests signal through handles and then read the outcome back through NamedEvents(),
 * NamedEventSignals() and JournalSince(). Counts and journal lines gather for as long as a device
 * lasts, so each test, and each row of the table, starts with a TempDevice of its own.
 */
#include <gtest/gtest.h>

#include "platform/events/Events.h"
#include "platform/process/Process.h"
#include "support/JournalLines.h"
#include "support/TempDevice.h"

namespace {

using mxbtest::JournalSince;
using mxbtest::TempDevice;

TEST(EventsTest, SignallingANamedEventIsCountedPerName) {
    TempDevice device;
    // As the program signals the backlight driver: create, set, close, and again later.
    for (int i = 0; i < 2; ++i) {
        HANDLE event = CreateEventW(nullptr, FALSE, FALSE, L"BackLightChangeEvent");
        ASSERT_NE(event, nullptr);
        // The event outlives its last handle: the second round finds it there although the first
        // one closed it, and the count goes on from 1 to 2.
        EXPECT_EQ(GetLastError(), i == 0 ? DWORD{ERROR_SUCCESS} : DWORD{ERROR_ALREADY_EXISTS});
        EXPECT_TRUE(SetEvent(event));
        EXPECT_TRUE(CloseHandle(event));
    }
    HANDLE power = CreateEventW(nullptr, FALSE, FALSE, L"PowerManager/ReloadActivityTimeouts");
    ASSERT_NE(power, nullptr);
    EXPECT_TRUE(EventModify(power, EVENT_SET));
    EXPECT_TRUE(CloseHandle(power));

    EXPECT_EQ(platform::NamedEventSignals(L"BackLightChangeEvent"), 2);
    EXPECT_EQ(platform::NamedEventSignals(L"PowerManager/ReloadActivityTimeouts"), 1);
    // Kernel object names are exact: another spelling is another event.
    EXPECT_EQ(platform::NamedEventSignals(L"backlightchangeevent"), 0);
    // Creating and closing leave no line, and EventModify with EVENT_SET is written down just as
    // SetEvent is.
    EXPECT_EQ(JournalSince(0), (std::vector<std::string>{
                                   "SetEvent BackLightChangeEvent", "SetEvent BackLightChangeEvent",
                                   "SetEvent PowerManager/ReloadActivityTimeouts"}));
}

TEST(EventsTest, ModifyFunctionsChangeTheSharedState) {
    struct Case {
        const char* name;
        DWORD function;
        BOOL result;
        bool signalledAfter;
        long long signals;
        const char* journal;  // nullptr: no line
    };
    const Case cases[] = {
        {"set leaves it signalled", EVENT_SET, TRUE, true, 1, "SetEvent Reload"},
        {"pulse releases waiters and leaves it reset", EVENT_PULSE, TRUE, false, 1,
         "PulseEvent Reload"},
        {"reset is no signal", EVENT_RESET, TRUE, false, 0, "ResetEvent Reload"},
        {"an unknown function changes nothing", 7, FALSE, true, 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDevice device;
        // The event starts out signalled, so the unknown function must leave it so. That first
        // state is not counted: the row expects 0 signals.
        HANDLE event = CreateEventW(nullptr, TRUE, TRUE, L"Reload");
        ASSERT_NE(event, nullptr);
        EXPECT_EQ(EventModify(event, c.function), c.result);
        auto events = platform::NamedEvents();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_TRUE(events[0].manualReset);
        EXPECT_EQ(events[0].signalled, c.signalledAfter);
        EXPECT_EQ(events[0].signals, c.signals);
        EXPECT_EQ(JournalSince(0),
                  c.journal ? std::vector<std::string>{c.journal} : std::vector<std::string>{});
        CloseHandle(event);
    }
}

TEST(EventsTest, HandlesAreCheckedAndClosedOnce) {
    TempDevice device;
    HANDLE local = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    ASSERT_NE(local, nullptr);
    EXPECT_TRUE(SetEvent(local));
    EXPECT_TRUE(platform::NamedEvents().empty());  // the process's own event is not the device's
    EXPECT_TRUE(CloseHandle(local));
    // A closed handle must stay invalid for closing and for signalling alike.
    EXPECT_FALSE(CloseHandle(local));
    EXPECT_FALSE(SetEvent(local));
    EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_HANDLE});
    EXPECT_EQ(CreateEventW(nullptr, FALSE, FALSE, std::wstring(MAX_PATH + 1, L'x').c_str()),
              nullptr);
    EXPECT_TRUE(JournalSince(0).empty());
}

}  // namespace
