// Bluetooth on phones with the platform's stack, the Widcomm stack (its tray window is the
// device runtime's, in another process), both or none, and the headset flag.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ApplyTesting.h"
#include "apply/BluetoothApply.h"
#include "core/RegistryValues.h"
#include "platform/bluetooth/Bluetooth.h"
#include "platform/display/Display.h"
#include "platform/storage/Database.h"
#include "platform/storage/Journal.h"
#include "platform/windows/Windows.h"
#include "support/DeviceTool.h"
#include "support/JournalLines.h"
#include "support/WaitFor.h"

using namespace core;
using namespace apply;

namespace {

using platform::BluetoothStacks;

constexpr wchar_t kWidcomm[] = L"SOFTWARE\\Widcomm\\BtConfig\\General";

platform::DeviceProfile Profile(BluetoothStacks stacks) {
    platform::DeviceProfile profile;
    profile.bluetooth = stacks;
    return profile;
}

// The phone switched on, with the Widcomm tray where the phone has that stack.
class RunningPhone {
  public:
    // Returns once the tray windows exist, so a test can send commands straight away. The delay is
    // stored before the runtime starts, so it is in place before any command can reach the stack.
    // A failed wait is recorded as a test failure, but the constructor still completes.
    explicit RunningPhone(BluetoothStacks stacks, const char* stackDelayMs = "0")
        : device_(Profile(stacks)) {
        EXPECT_TRUE(device_.Device().SetSetting("widcomm.delay_ms", stackDelayMs));
        runtime_.emplace(std::vector<std::string>{"run"});
        EXPECT_TRUE(mxbtest::WaitFor([] { return mxbtest::WindowOwner(L"MXBTray") != 0; }));
        // The runtime makes the other stack's tray window after its own, a moment later.
        if (stacks == BluetoothStacks::Widcomm || stacks == BluetoothStacks::Both) {
            EXPECT_TRUE(
                mxbtest::WaitFor([] { return mxbtest::WindowOwner(L"Bluetooth Console") != 0; }));
        }
    }
    mxbtest::TempDevice& Device() { return device_; }

  private:
    // Declared before runtime_ and so destroyed after it: the background runtime goes away while
    // its device still exists. runtime_ is optional because it may start only after the
    // constructor has stored the delay.
    mxbtest::TempDevice device_;
    std::optional<mxbtest::Background> runtime_;
};

// What this process did to each stack, in order: "platform N", "widcomm on", "widcomm off".
std::vector<std::string> StackCommands(std::int64_t since) {
    std::vector<std::string> commands;
    for (const auto& line : platform::ReadJournal(since)) {
        // The runtime is another process working on the same device; its journal lines are not
        // commands given by the code under test.
        if (line.pid != getpid())
            continue;
        // The two stacks are told apart by the call: BthSetMode for the platform's, and for
        // Widcomm a WM_COMMAND (0x111) sent to its window, with 4098 for on and 4097 for off.
        // Keeping them in one list preserves the order between the stacks.
        if (line.operation == "BthSetMode")
            commands.push_back("platform " + line.arguments);
        else if (line.operation == "SendMessageW" &&
                 line.arguments.find("\"Bluetooth Console\" 0x111 4098") != std::string::npos)
            commands.push_back("widcomm on");
        else if (line.operation == "SendMessageW" &&
                 line.arguments.find("\"Bluetooth Console\" 0x111 4097") != std::string::npos)
            commands.push_back("widcomm off");
    }
    return commands;
}

std::string PlatformMode() {
    // BthGetMode failing gives "none", which keeps a phone without the platform stack apart from
    // one whose stack is off, "0". The 99 would show up if the call succeeded without filling in
    // the mode.
    DWORD mode = 99;
    return BthGetMode(&mode) == ERROR_SUCCESS ? std::to_string(mode) : "none";
}

// Checks the plan alone, with no device. States 1 and 2 turn the platform stack on, so Widcomm
// goes off first; state 4 turns Widcomm on, so the platform stack goes off first. States outside 0
// to 6 plan the same as 3, which is no change.
TEST(BluetoothApplyTest, EachStateDrivesBothStacksInItsOrder) {
    struct Case {
        int state;
        // nullopt leaves the platform stack alone, which is not the same as BTH_POWER_OFF, a
        // command to switch it off.
        std::optional<DWORD> platformMode;
        WidcommSwitch widcomm;
        bool widcommFirst;
    };
    const Case cases[] = {
        {0, BTH_POWER_OFF, WidcommSwitch::Off, false},
        {1, BTH_CONNECTABLE, WidcommSwitch::Off, true},
        {2, BTH_DISCOVERABLE, WidcommSwitch::Off, true},
        {3, std::nullopt, WidcommSwitch::None, false},
        {4, BTH_POWER_OFF, WidcommSwitch::On, false},
        {5, BTH_POWER_OFF, WidcommSwitch::Off, false},
        {6, BTH_POWER_OFF, WidcommSwitch::Off, false},
        {7, std::nullopt, WidcommSwitch::None, false},
        {-1, std::nullopt, WidcommSwitch::None, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("BT State " + std::to_string(c.state));
        BluetoothPlan plan = PlanBluetoothState(c.state);
        EXPECT_EQ(plan.platformMode, c.platformMode);
        EXPECT_EQ(plan.widcomm, c.widcomm);
        EXPECT_EQ(plan.widcommFirst, c.widcommFirst);
    }
}

// Runs the plan against each kind of phone and checks both what was sent and what state resulted.
// State 2 with Widcomm on, for example, must give "widcomm off" and then "platform 2", ending with
// platform mode "2" and StackMode 0.
TEST(BluetoothApplyTest, StatesReachThePhonesStacks) {
    struct Case {
        const char* rule;
        BluetoothStacks stacks;
        // True only for phones that have Widcomm: SetRegDword creates a missing key, which would
        // give the other phones a StackMode they should not have.
        bool widcommOnBefore;
        const wchar_t* state;
        std::vector<std::string> commands;
        std::string platformAfter;
        // nullopt expects no StackMode at all, while 0 expects a stack that is present and off.
        std::optional<DWORD> widcommAfter;
    };
    const Case cases[] = {
        {"off on a phone with the platform stack",
         BluetoothStacks::Microsoft,
         false,
         L"0",
         {"platform 0"},
         "0",
         std::nullopt},
        {"connectable", BluetoothStacks::Microsoft, false, L"1", {"platform 1"}, "1", std::nullopt},
        {"the Widcomm state on a phone without Widcomm finds no key",
         BluetoothStacks::Microsoft,
         false,
         L"4",
         {"platform 0"},
         "0",
         std::nullopt},
        {"no change", BluetoothStacks::Both, true, L"3", {}, "0", 1},
        {"a state outside the table changes nothing",
         BluetoothStacks::Both,
         true,
         L"9",
         {},
         "0",
         1},
        {"the Widcomm stack is switched off before the platform stack goes on",
         BluetoothStacks::Both,
         true,
         L"2",
         {"widcomm off", "platform 2"},
         "2",
         0},
        {"the platform stack is switched off before the Widcomm stack goes on",
         BluetoothStacks::Both,
         false,
         L"4",
         {"platform 0", "widcomm on"},
         "0",
         1},
        {"off switches the platform stack first",
         BluetoothStacks::Both,
         true,
         L"0",
         {"platform 0", "widcomm off"},
         "0",
         0},
        {"the call-monitor states leave Bluetooth off meanwhile",
         BluetoothStacks::Both,
         true,
         L"6",
         {"platform 0", "widcomm off"},
         "0",
         0},
        {"a stack that is off is not told to go off",
         BluetoothStacks::Widcomm,
         false,
         L"5",
         {},
         "none",
         0},
        {"on a Widcomm phone the platform half fails unnoticed",
         BluetoothStacks::Widcomm,
         true,
         L"1",
         {"widcomm off"},
         "none",
         0},
        {"a stack that is on is not told to go on",
         BluetoothStacks::Widcomm,
         true,
         L"4",
         {},
         "none",
         1},
        {"a phone without Bluetooth", BluetoothStacks::None, false, L"4", {}, "none", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        // The default delay of 0 lets StackMode be checked directly after the call; a test with a
        // longer delay has to wait for the stack to go off.
        RunningPhone phone(c.stacks);
        if (c.widcommOnBefore)
            applytest::SetRegDword(HKEY_LOCAL_MACHINE, kWidcomm, L"StackMode", 1);
        std::int64_t since = mxbtest::JournalEnd();
        SetBluetoothState(c.state);
        EXPECT_EQ(StackCommands(since), c.commands);
        EXPECT_EQ(PlatformMode(), c.platformAfter);
        EXPECT_EQ(ReadDword(HKEY_LOCAL_MACHINE, kWidcomm, L"StackMode"), c.widcommAfter);
    }
}

// Covers the results of SwitchWidcommStack that come at once: -1 without the stack, -2 when the
// stack is there but its tray window is not, and 0 when the switch was made or not needed. The
// inner blocks end each device before the next one is made.
TEST(BluetoothApplyTest, SwitchingTheWidcommStackReportsWhatStoodInTheWay) {
    {
        mxbtest::TempDevice device(Profile(BluetoothStacks::Microsoft));
        EXPECT_EQ(ReadWidcommStackMode(), -1);
        EXPECT_EQ(SwitchWidcommStack(true), -1) << "no Widcomm stack";
    }
    {
        // A bare TempDevice has the stack's registry key but no runtime, so there is no tray
        // window to take the command.
        mxbtest::TempDevice device(Profile(BluetoothStacks::Widcomm));
        EXPECT_EQ(ReadWidcommStackMode(), 0);
        EXPECT_EQ(SwitchWidcommStack(true), -2) << "no tray window";
        applytest::DeleteRegValue(HKEY_LOCAL_MACHINE, kWidcomm, L"StackMode");
        EXPECT_EQ(ReadWidcommStackMode(), 0) << "a missing StackMode is a stack that is off";
    }
    RunningPhone phone(BluetoothStacks::Widcomm, "300");
    EXPECT_EQ(SwitchWidcommStack(true), 0);
    // Read without waiting: despite the 300 ms delay, switching on returns 0 only after the stack
    // reports itself on.
    EXPECT_EQ(ReadWidcommStackMode(), 1);
    EXPECT_EQ(SwitchWidcommStack(true), 0) << "already on";
    EXPECT_EQ(SwitchWidcommStack(false), 0);
    // Switching off doesn't wait for the stack, so the state may still read 1 when the call
    // returns and has to be polled.
    EXPECT_TRUE(mxbtest::WaitFor([] { return ReadWidcommStackMode() == 0; }));
}

// Kept outside the test because a timer procedure is a plain function with no argument for a
// test's own data.
int ticks = 0;
void KeepAwake(HWND, UINT, UINT_PTR, DWORD) {
    ++ticks;
    keybd_event(VK_F24, 0, KEYEVENTF_KEYUP | KEYEVENTF_SILENT, 0);
}

// The wait for the stack goes on serving the thread's timers, and whatever they write to the
// device inside the apply's write batch does not keep the tray from writing the stack's state.
// A quit request that was waiting is still there for the loop it was meant for.
TEST(BluetoothApplyTest, TheWaitServesTimersAndLetsTheTrayWrite) {
    // The 400 ms delay leaves room for many ticks of the 20 ms timer while the switch is waiting.
    RunningPhone phone(BluetoothStacks::Widcomm, "400");
    ticks = 0;
    SetTimer(nullptr, 12, 20, KeepAwake);
    // Posted before the switch, so the wait meets the quit request in its own message handling and
    // must not swallow it.
    PostQuitMessage(3);
    int result = 0;
    {
        // The batch covers only the switch. If writes made by the timer held the device until the
        // batch ended, the tray could not record the new state and the wait would not see it.
        platform::WriteBatch batch;
        result = SwitchWidcommStack(true);
    }
    KillTimer(nullptr, 12);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(ReadWidcommStackMode(), 1);
    EXPECT_GT(ticks, 0);
    MSG message{};
    // PM_REMOVE also takes the quit request off the queue, so it can't end a message loop in a
    // later test on this thread. The exit code 3 shows that it is the request posted above.
    ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, WM_QUIT);
    EXPECT_EQ(message.wParam, 3u);
}

// The delay is ten minutes, far beyond what the switch waits, so it must give up with -3. The
// command was sent, but StackMode still reads 0.
TEST(BluetoothApplyTest, AStackThatNeverComesOnEndsTheWait) {
    RunningPhone phone(BluetoothStacks::Widcomm, "600000");
    EXPECT_EQ(SwitchWidcommStack(true), -3);
    EXPECT_EQ(ReadWidcommStackMode(), 0);
}

TEST(BluetoothApplyTest, HeadsetStateWritesOnlyOffAndOn) {
    struct Case {
        const char* rule;
        int value;
        DWORD after;
    };
    const Case cases[] = {
        {"on", 1, 1},
        {"off", 0, 0},
        {"2 is no change", 2, 7},
        {"other values neither", -1, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        mxbtest::TempDevice device;
        // Starts from 7, which is neither of the values that may be written, so an untouched value
        // can be told from a written 0 or 1.
        applytest::SetRegDword(HKEY_CURRENT_USER, L"\\Software\\HTC\\BTProfile", L"ON", 7);
        ApplyHeadsetState(c.value);
        EXPECT_EQ(ReadDword(HKEY_CURRENT_USER, L"\\Software\\HTC\\BTProfile", L"ON"), c.after);
    }
    platform::DeviceProfile withoutKey;
    withoutKey.headsetKey = false;
    mxbtest::TempDevice device(withoutKey);
    // Uses 1, a value that the first case shows is written when the key exists, so here only the
    // absent key can stop it.
    ApplyHeadsetState(1);
    EXPECT_EQ(ReadDword(HKEY_CURRENT_USER, L"\\Software\\HTC\\BTProfile", L"ON"), std::nullopt)
        << "a phone without the maker's headset profile gets no key";
}

}  // namespace
