// The phone call monitor on the emulated telephony: which line it opens, when it does not run,
// and what calls do to Bluetooth, heard through this process's own event loop.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "SwitchingSupport.h"
#include "platform/bluetooth/Bluetooth.h"
#include "platform/telephony/Calls.h"
#include "platform/telephony/Telephony.h"
#include "platform/windows/Windows.h"
#include "support/DeviceTool.h"
#include "support/WaitFor.h"
#include "switching/PhoneMonitor.h"

using namespace apply;
using namespace switching;

namespace {

using namespace mxbtest;

TEST(PhoneMonitor, WhatLineEventsMeanAndWhatTheModeWantsForThem) {
    struct Event {
        DWORD message;
        DWORD_PTR param1;
        CallEvent event;
        const char* why;
    };
    const Event events[] = {
        {LINE_APPNEWCALL, 0, CallEvent::Begins, "a new call shows up on the line"},
        {LINE_CALLSTATE, LINECALLSTATE_DIALING, CallEvent::Begins, "a call is dialled"},
        {LINE_CALLSTATE, LINECALLSTATE_DISCONNECTED, CallEvent::Ends, "the call is over"},
        {LINE_CALLSTATE, LINECALLSTATE_CONNECTED, CallEvent::None, "other call states"},
        {LINE_LINEDEVSTATE, LINEDEVSTATE_CONNECTED, CallEvent::None,
         "the line states it asked for are heard and ignored"},
    };
    for (const Event& e : events) {
        SCOPED_TRACE(e.why);
        EXPECT_EQ(CallEventOf(e.message, e.param1), e.event);
    }
    struct State {
        const wchar_t* mode;
        std::optional<std::wstring> begins;
        std::optional<std::wstring> ends;
    };
    const State states[] = {
        {L"5", L"1", L"0"},  // the platform stack, connectable
        {L"6", L"4", L"0"},  // the Widcomm stack
        {L"0", std::nullopt, std::nullopt},
        {L"1", std::nullopt, std::nullopt},
        {L"05", std::nullopt, std::nullopt},  // the state is compared as written
    };
    for (const State& s : states) {
        SCOPED_TRACE(platform::ToUtf8(s.mode));
        EXPECT_EQ(CallBluetoothState(s.mode, true), s.begins);
        EXPECT_EQ(CallBluetoothState(s.mode, false), s.ends);
        // Applying the mode during a call keeps what the call needs; without one, the mode's own.
        EXPECT_EQ(BluetoothStateToApply(s.mode, true), s.begins.value_or(s.mode));
        EXPECT_EQ(BluetoothStateToApply(s.mode, false), s.mode);
    }
}

std::vector<DWORD> MonitoredLines() {
    std::vector<DWORD> lines;
    for (const platform::LineMonitor& monitor : platform::LineMonitors())
        if (monitor.pid == getpid())
            lines.push_back(monitor.device);
    return lines;
}

TEST(PhoneMonitor, OpensTheLastVoiceLineOrDoesNotRun) {
    using Lines = std::vector<platform::LineDeviceConfig>;
    const platform::LineDeviceConfig voice{L"Cellular Line", LINEMEDIAMODE_INTERACTIVEVOICE};
    const platform::LineDeviceConfig data{L"Data Line", LINEMEDIAMODE_DATAMODEM};
    struct Case {
        const char* why;
        Lines lines;
        DWORD restartMs;
        std::vector<DWORD> monitored;
    };
    const Case cases[] = {
        {"one voice line", {voice}, 0, {0}},
        {"of two voice lines the last", {voice, voice}, 0, {1}},
        {"a data line after the voice line is passed over", {voice, data}, 0, {0}},
        {"no voice line: telephony is shut down again", {data}, 0, {}},
        {"no lines at all", {}, 0, {}},
        {"telephony restarting for a second is waited for", {voice}, 1000, {0}},
        {"telephony restarting for six seconds is given up after five", {voice}, 6000, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        SwitchingDevice device;
        ASSERT_TRUE(platform::ConfigureLineDevices(c.lines).ok());
        if (c.restartMs) {
            ASSERT_TRUE(platform::SetLineReinitFor(c.restartMs).ok());
        }
        StartPhoneMonitor();
        EXPECT_EQ(MonitoredLines(), c.monitored);
        EXPECT_EQ(PhoneMonitorRunning(), !c.monitored.empty());
        StopPhoneMonitor();
        EXPECT_EQ(MonitoredLines(), std::vector<DWORD>{});
        EXPECT_FALSE(PhoneMonitorRunning());
        StopPhoneMonitor();  // again, with nothing open: no harm
    }
}

// Serves this process's event loop, where the line's events reach the callback, until the
// condition holds.
template <typename Condition>
bool ServeUntil(Condition condition) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The current mode's number comes from the global settings file and becomes part of a path: only
// a plain decimal number names a mode file.
TEST(PhoneMonitor, TheCurrentModeIsReadFromItsOwnFileOnly) {
    struct Case {
        const wchar_t* defaultMode;
        const char* stack;
        const char* why;
    };
    const Case cases[] = {
        {L"3", "connectable", "mode 3's BT State 5"},
        {L"+3", "off", "a sign makes it no plain number"},
        {L"3 ", "off", "nor does a blank"},
        {L"..\\MXBModes\\MXBMode3", "off", "a path names no mode"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        SwitchingDevice device;
        SetModeValue(3, L"BT State", L"5");
        SetGlobalValue(L"DefaultMode", c.defaultMode);
        CallBluetoothSwitch(1);
        EXPECT_EQ(PlatformStack(), c.stack);
    }
}

TEST(PhoneMonitor, CallsTurnBluetoothOnAndOffAsTheCurrentModeAsks) {
    struct Case {
        const char* why;
        platform::BluetoothStacks stacks;
        const wchar_t* modeState;   // "BT State" of the mode current at the call
        const wchar_t* stateAtEnd;  // of the mode current when it ends
        bool dial;                  // dialled out, else incoming
        std::string (*stack)();     // the stack the mode drives
        const char* during;
        const char* after;
    };
    const Case cases[] = {
        {"BT State 5: connectable during an incoming call", platform::BluetoothStacks::Microsoft,
         L"5", L"5", false, PlatformStack, "connectable", "off"},
        {"BT State 6: the Widcomm stack on while dialling out", platform::BluetoothStacks::Widcomm,
         L"6", L"6", true, WidcommStack, "on", "off"},
        {"BT State 0: calls change nothing", platform::BluetoothStacks::Microsoft, L"0", L"0",
         false, PlatformStack, "off", "off"},
        {"the mode is switched during the call: its end follows the mode current then",
         platform::BluetoothStacks::Microsoft, L"5", L"0", false, PlatformStack, "connectable",
         "connectable"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        platform::DeviceProfile profile;
        profile.bluetooth = c.stacks;
        SwitchingDevice device("2026-12-16T18:00:00", profile);
        std::optional<Background> runtime;  // shows the Widcomm stack's tray window
        if (c.stacks == platform::BluetoothStacks::Widcomm) {
            runtime.emplace(std::vector<std::string>{"run"});
            ASSERT_TRUE(WaitFor([] { return WindowOwner(L"Bluetooth Console") != 0; }));
        }
        SetModeValue(3, L"BT State", c.modeState);
        SetModeValue(4, L"BT State", c.stateAtEnd);
        StartPhoneMonitor();
        ASSERT_TRUE(PhoneMonitorRunning());
        std::int64_t since = JournalEnd();

        auto told = c.dial ? platform::RaiseDialingCall(L"5550100")
                           : platform::RaiseIncomingCall(L"5550100");
        ASSERT_TRUE(told.ok()) << told.message();
        EXPECT_EQ(told.value(), 1);
        ASSERT_TRUE(ServeUntil([&] { return c.stack() == c.during; })) << c.stack();
        SetGlobalValue(L"DefaultMode", L"4");

        ASSERT_TRUE(platform::HangUpCalls().ok());
        // The monitor is opened afresh after every call, and so hears the end as well.
        ASSERT_TRUE(ServeUntil([&] { return JournalArguments("lineOpen", since).size() == 1; }));
        EXPECT_EQ(c.stack(), c.after);
        EXPECT_EQ(JournalArguments("lineClose", since), std::vector<std::string>{"0 MONITOR"});
        EXPECT_TRUE(PhoneMonitorRunning());
        EXPECT_EQ(MonitoredLines(), std::vector<DWORD>{0});
        StopPhoneMonitor();
    }
}

// The program's watcher, started by the device as the phone starts the program, with its phone
// monitor on the line.
::testing::AssertionResult StartWatcher() {
    RunResult watcher = Tool({"start", "--wait", "MXBTools", "ReSchedule"});
    if (watcher.exitCode != 0)
        return ::testing::AssertionFailure() << "the program did not start: " << watcher.err;
    if (!WaitFor([] { return !platform::LineMonitors().empty(); }))
        return ::testing::AssertionFailure() << "the watcher opened no phone monitor";
    return ::testing::AssertionSuccess();
}

// A scheduled switch during a call, to another mode that turns Bluetooth on for calls, leaves
// the headset on as the call needs it; the call's end switches it as the mode current then says.
// The watcher's monitor and the scheduled run are the whole program, started by the device.
TEST(PhoneMonitor, ASwitchDuringACallLeavesTheHeadsetOn) {
    struct Case {
        const char* why;
        platform::BluetoothStacks stacks;
        const wchar_t* before;  // "BT State" of the mode current when the call comes
        const wchar_t* after;   // of the mode the switch time brings during the call
        std::string (*stack)();
        const char* during;
        const char* ended;
    };
    const Case cases[] = {
        {"from one mode of state 5 to another", platform::BluetoothStacks::Microsoft, L"5", L"5",
         PlatformStack, "connectable", "off"},
        {"from a mode of state 6 to another", platform::BluetoothStacks::Widcomm, L"6", L"6",
         WidcommStack, "on", "off"},
        {"to a mode that wants Bluetooth off, it goes off", platform::BluetoothStacks::Microsoft,
         L"5", L"0", PlatformStack, "off", "off"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        platform::DeviceProfile profile;
        profile.bluetooth = c.stacks;
        SwitchingDevice device("2026-12-16T10:00:00", profile);
        SetModeValue(3, L"BT State", c.before);
        SetModeValue(4, L"BT State", c.after);
        SetModeValue(4, L"Switch Time", L"1234567:10:30/");
        SetGlobalValue(L"WatchPhone", L"1");
        // The phone switched on: it shows the Widcomm stack's tray and starts registered runs.
        Background runtime({"run"});
        ASSERT_TRUE(WaitFor([] { return WindowOwner(L"MXBToday") != 0; }));
        ASSERT_TRUE(StartWatcher());
        ASSERT_EQ(PendingStart(), "2026-12-16T10:30:05");

        ASSERT_TRUE(platform::RaiseIncomingCall(L"5550100").ok());
        ASSERT_TRUE(WaitFor([&] {
            return c.stack() == (c.before == std::wstring(L"5") ? std::string("connectable")
                                                                : std::string("on"));
        })) << c.stack();
        SetDeviceClock("2026-12-16T10:30:04");
        ASSERT_TRUE(WaitFor([] { return GlobalValue(L"DefaultMode") == L"4"; }));
        ASSERT_TRUE(WaitFor([] { return PendingStart() > "2026-12-16T10:30:05"; }));
        EXPECT_EQ(c.stack(), c.during) << "after the switch, during the call";

        std::int64_t beforeEnd = JournalEnd();
        ASSERT_TRUE(platform::HangUpCalls().ok());
        // The monitor is opened afresh after the call: its end has been heard.
        ASSERT_TRUE(WaitFor([&] { return JournalArguments("lineOpen", beforeEnd).size() == 1; }));
        EXPECT_EQ(c.stack(), c.ended);
        EXPECT_EQ(Tool({"send", "MXBWnd", "WM_CLOSE"}).exitCode, 0);
        EXPECT_TRUE(WaitFor([] { return WindowOwner(L"MXBWnd") == 0; }));
        EXPECT_EQ(runtime.Stop(), 0);
    }
}

// The Widcomm stack takes its time to come up. A call that ends before it is up still leaves
// it off once it has come up for that call, whatever the order in which the stack's start and
// the call's end reach the watcher.
TEST(PhoneMonitor, ACallThatEndsBeforeTheWidcommStackIsUpLeavesItOff) {
    struct Case {
        const char* why;
        const char* delayMs;  // how long the stack takes to come up
        bool byTool;          // the call comes and goes by two runs of mxbdevice, else from here
    };
    const Case cases[] = {
        {"the end is heard once the stack is up", "500", false},
        {"the end is heard while the watcher waits for the stack", "1500", true},
        {"the stack comes up after the watcher stopped waiting for it", "6000", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        platform::DeviceProfile profile;
        profile.bluetooth = platform::BluetoothStacks::Widcomm;
        SwitchingDevice device("2026-12-16T10:00:00", profile);
        ASSERT_TRUE(device.Device().Device().SetSetting("widcomm.delay_ms", c.delayMs));
        SetModeValue(3, L"BT State", L"6");
        SetGlobalValue(L"WatchPhone", L"1");
        Background runtime({"run"});
        ASSERT_TRUE(WaitFor([] { return WindowOwner(L"Bluetooth Console") != 0; }));
        ASSERT_TRUE(StartWatcher());
        StopOnExit stopWatcher(WindowOwner(L"MXBWnd"));
        std::int64_t since = JournalEnd();

        if (c.byTool) {
            ASSERT_EQ(Tool({"call", "incoming", "5550100"}).exitCode, 0);
            ASSERT_EQ(Tool({"call", "hangup"}).exitCode, 0);
        } else {
            ASSERT_TRUE(platform::RaiseIncomingCall(L"5550100").ok());
            ASSERT_TRUE(platform::HangUpCalls().ok());
        }
        // The stack's value as the tray wrote it, in order: on for the call, then off.
        auto stackModes = [since] {
            std::vector<std::string> modes;
            for (const std::string& write : JournalArguments("RegSetValueExW", since))
                if (write.find(" StackMode ") != std::string::npos)
                    modes.push_back(write.substr(write.rfind(' ') + 1));
            return modes;
        };
        EXPECT_TRUE(WaitFor([&] { return stackModes().size() >= 2; }, 30000))
            << "the stack came on and was never switched off";
        EXPECT_EQ(stackModes(), (std::vector<std::string>{"dword:0x00000001", "dword:0x00000000"}));
        EXPECT_EQ(WidcommStack(), "off");
        EXPECT_EQ(Tool({"send", "MXBWnd", "WM_CLOSE"}).exitCode, 0);
        EXPECT_TRUE(WaitFor([] { return WindowOwner(L"MXBWnd") == 0; }));
        EXPECT_EQ(runtime.Stop(), 0);
    }
}

// A mode chosen after a short call that wants the stack on for itself keeps it on: waiting for
// the stack that came up for the call does not switch off what the new mode asked for.
TEST(PhoneMonitor, AModeChosenAfterAShortCallKeepsTheStackItWants) {
    platform::DeviceProfile profile;
    profile.bluetooth = platform::BluetoothStacks::Widcomm;
    SwitchingDevice device("2026-12-16T10:00:00", profile);
    ASSERT_TRUE(device.Device().Device().SetSetting("widcomm.delay_ms", "1500"));
    SetModeValue(3, L"BT State", L"6");
    SetModeValue(4, L"BT State", L"4");
    SetGlobalValue(L"WatchPhone", L"1");
    Background runtime({"run"});
    ASSERT_TRUE(WaitFor([] { return WindowOwner(L"Bluetooth Console") != 0; }));
    ASSERT_TRUE(StartWatcher());
    StopOnExit stopWatcher(WindowOwner(L"MXBWnd"));

    const std::int64_t since = JournalEnd();
    ASSERT_EQ(Tool({"call", "incoming", "5550100"}).exitCode, 0);
    ASSERT_EQ(Tool({"call", "hangup"}).exitCode, 0);
    // The monitor is opened afresh once the watcher has heard the end, while the stack is still
    // coming up for the call; the mode is chosen after that.
    ASSERT_TRUE(WaitFor([&] { return JournalArguments("lineOpen", since).size() == 1; }));
    ASSERT_EQ(RunProgram({"SetMode", "4"}).exitCode, 0);
    EXPECT_FALSE(WaitFor([] { return WidcommStack() == "off"; }, 3000))
        << "the watch for the call's stack switched off the stack the chosen mode wants";
    EXPECT_EQ(Tool({"send", "MXBWnd", "WM_CLOSE"}).exitCode, 0);
    EXPECT_TRUE(WaitFor([] { return WindowOwner(L"MXBWnd") == 0; }));
    EXPECT_EQ(runtime.Stop(), 0);
}

}  // namespace
