// The wake-up step of a scheduled run on the emulated display and power manager, and its
// KeepAwakeTimer served by this process's own message loop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apply/Screen.h"
#include "apply/WakeUp.h"
#include "platform/display/Display.h"
#include "platform/windows/Windows.h"
#include "support/JournalLines.h"
#include "support/LoopWatchdog.h"
#include "support/TempDevice.h"

using namespace apply;

namespace {

using mxbtest::JournalEnd;
using mxbtest::JournalSince;

const std::string kKey = "keybd_event 0x87 0x00 0x00000006";

TEST(WakeUpStep, SwitchesTheSystemOnAndKeepsADarkScreenDark) {
    struct Case {
        const char* why;
        bool powerEscapes;
        bool screenOff;
        std::vector<std::string> journal;
        const char* screenAfter;
    };
    const Case cases[] = {
        {"a lit screen: the system is forced on",
         true,
         false,
         {"SetSystemPowerState NULL 0x00010000 0x00001000", kKey, kKey},
         "1"},
        {"a dark screen stays dark after the system is forced on",
         true,
         true,
         {"SetSystemPowerState NULL 0x00010000 0x00001000", "ExtEscape SETPOWERMANAGEMENT 4", kKey,
          kKey},
         "4"},
        {"without the power escapes only the key events", false, false, {kKey, kKey}, "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        platform::DeviceProfile profile;
        profile.powerEscapes = c.powerEscapes;
        mxbtest::TempDevice device(profile);
        if (c.screenOff)
            SetScreenPower(0);
        std::int64_t since = JournalEnd();
        WakeUpStep();
        EXPECT_EQ(JournalSince(since), c.journal);
        EXPECT_EQ(device.Device().State("screen.power", "1"), c.screenAfter);
        EXPECT_EQ(device.Device().State("system.power", "on"), "on");
        EXPECT_TRUE(KillTimer(nullptr, kKeepAwakeTimer)) << "the KeepAwakeTimer was started";
    }
}

// The timer goes on for as long as the thread takes messages; its repeats are counted every
// time and journaled once a minute, so a watcher that stays does not flood the journal.
TEST(WakeUpStep, TheKeepAwakeTimerRepeatsTheKeyEverySecond) {
    mxbtest::TempDevice device;
    std::int64_t since = JournalEnd();
    WakeUpStep();
    mxbtest::LoopWatchdog watchdog;
    for (int tick = 0; tick < 2; ++tick) {
        MSG message;
        ASSERT_EQ(GetMessageW(&message, nullptr, 0, 0), TRUE)
            << "no repeat of the timer within the watchdog's ten seconds";
        EXPECT_EQ(message.message, WM_TIMER);
        EXPECT_EQ(message.hwnd, nullptr) << "a thread timer, without a window";
        EXPECT_EQ(message.wParam, kKeepAwakeTimer);
        DispatchMessageW(&message);
    }
    EXPECT_EQ(device.Device().StateInt("keys.count", 0), 4);
    EXPECT_EQ(device.Device().State("keys.last"), "0x87 0x00 0x00000006");
    std::vector<std::string> keys;
    for (const std::string& line : JournalSince(since))
        if (line.rfind("keybd_event", 0) == 0)
            keys.push_back(line);
    EXPECT_EQ(keys.size(), 3u) << "the step's own two events and the first repeat";
    KillTimer(nullptr, kKeepAwakeTimer);
}

}  // namespace
