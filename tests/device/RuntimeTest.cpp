// The device runtime (run) and fire: registered starts, the today item and tray stand-ins, the
// Widcomm tray window.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/base/Time.h"
#include "platform/registry/Registry.h"
#include "platform/schedule/Schedule.h"
#include "platform/windows/Windows.h"
#include "support/DeviceTool.h"
#include "support/JournalLines.h"
#include "support/WaitFor.h"

namespace {

using namespace mxbtest;

// A stand-in for a registered program: it appends its words to a file and ends.
void WriteRecorder(TempDevice& device, const std::wstring& devicePath, const std::string& log) {
    auto file = device.Host(devicePath);
    // $0 is the path the script was started by and $* its words, so a start leaves a line ending
    // in "Missed.exe AppRunAtTime". It appends, so a second start would add a line and not hide
    // the first.
    WriteHostFile(file, "#!/bin/sh\necho \"$0 $*\" >> \"$MXB_DEVICE/root/" + log + "\"\n");
    chmod(file.c_str(), 0755);
}

void Register(const std::wstring& program, const char* time) {
    // The time is used without a check, so callers must pass one in the form 2026-12-18T17:00:05.
    SYSTEMTIME when = *platform::ParseLocalTime(time);
    // ASSERT_TRUE returns from the function it stands in, which is why this helper returns void.
    ASSERT_TRUE(CeRunAppAtTime(program.c_str(), &when));
}

// Tells "no such key or value" from a stack that is off: the first gives nullopt, the second 0. A
// comparison with 0u therefore fails if the value is missing.
std::optional<DWORD> StackMode() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Widcomm\\BtConfig\\General", 0, KEY_READ,
                      &key) != ERROR_SUCCESS)
        return std::nullopt;
    DWORD type = 0, value = 0, size = sizeof value;
    LONG rc =
        RegQueryValueExW(key, L"StackMode", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    // Closed before the result is looked at, so the key is released on both outcomes.
    RegCloseKey(key);
    return rc == ERROR_SUCCESS ? std::optional<DWORD>(value) : std::nullopt;
}

TEST(MxbdeviceRuntime, StartsRegisteredProgramsAtTheirTimeAndThoseItMissedAtOnce) {
    TempDevice device;
    WriteRecorder(device, L"\\Windows\\Missed.exe", "missed.txt");
    WriteRecorder(device, L"\\Windows\\Later.exe", "later.txt");
    // The clock is set before anything is registered: at 18:00:00 the first start is 54 minutes 55
    // seconds overdue, the second 4 hours and 5 seconds ahead.
    ASSERT_EQ(Tool({"clock", "set", "2026-12-18T18:00:00"}).exitCode, 0);
    Register(L"\\Windows\\Missed.exe", "2026-12-18T17:00:05");  // due while the phone was off
    Register(L"\\Windows\\Later.exe", "2026-12-18T22:00:05");

    Background runtime({"run"});
    // Waits for text in the file, as the runtime starts the program some time after its own start.
    ASSERT_TRUE(WaitFor([&] { return !ReadHostFile(device.Host(L"\\missed.txt")).empty(); }));
    EXPECT_NE(ReadHostFile(device.Host(L"\\missed.txt")).find("Missed.exe AppRunAtTime"),
              std::string::npos);
    // The started program may write before the runtime has journaled its start.
    EXPECT_TRUE(WaitFor([&] {
        return JournalHas("CreateProcessW", "\\Windows\\Missed.exe \"AppRunAtTime\"",
                          runtime.Pid());
    }));
    EXPECT_EQ(ReadHostFile(device.Host(L"\\later.txt")), "") << "not before its time";
    // The missed start has left the list and the later one is still in it. A start that stayed
    // would be made again.
    ASSERT_EQ(platform::PendingStarts().size(), 1u);

    // Set to the very second of the start, and by another process while the runtime is waiting, so
    // the runtime has to notice that the clock moved and must not count the four hours in real
    // time.
    ASSERT_EQ(Tool({"clock", "set", "2026-12-18T22:00:05"}).exitCode, 0);
    ASSERT_TRUE(WaitFor([&] { return !ReadHostFile(device.Host(L"\\later.txt")).empty(); }));
    EXPECT_NE(ReadHostFile(device.Host(L"\\later.txt")).find("Later.exe AppRunAtTime"),
              std::string::npos);
    EXPECT_TRUE(platform::PendingStarts().empty());
    EXPECT_EQ(runtime.Stop(), 0);
}

TEST(MxbdeviceRuntime, TodayItemAndTrayJournalEachRefresh) {
    TempDevice device;
    Background runtime({"run"});
    // Both windows are awaited, since one may be listed before the other.
    ASSERT_TRUE(
        WaitFor([] { return WindowOwner(L"MXBTray") != 0 && WindowOwner(L"MXBToday") != 0; }));
    EXPECT_EQ(WindowOwner(L"Bluetooth Console"), 0)
        << "a phone with the platform's own stack has no Widcomm tray";

    // The today item is a child of the today screen, as on the phone.
    HWND item = nullptr;
    for (const auto& window : platform::ListWindows())
        if (window.title == L"MXBToday")
            item = window.parent;
    // A window with no parent would leave item null, as would a missing one.
    ASSERT_NE(item, nullptr);

    for (const char* title : {"MXBToday", "MXBTray"}) {
        SCOPED_TRACE(title);
        auto sent = Tool({"send", title, "0x628"});
        ASSERT_EQ(sent.exitCode, 0) << sent.err;
        // The runtime's process id shows that its own windows got the message, and both parameters
        // read 0 as none were sent.
        EXPECT_TRUE(JournalHas("MessageReceived", std::string("\"") + title + "\" 0x628 0 0",
                               runtime.Pid()));
    }
    // The second run must end by itself while the first goes on, and its error must name the
    // process that is in the way.
    auto second = Tool({"run"});
    EXPECT_EQ(second.exitCode, 1) << "a phone is switched on once";
    EXPECT_NE(second.err.find("runs already (process " + std::to_string(runtime.Pid()) + ")"),
              std::string::npos)
        << second.err;

    // 0x629 is the number next to the refresh message 0x628, so this catches a window that
    // journals whatever it gets.
    auto other = Tool({"send", "MXBTray", "0x629"});
    EXPECT_FALSE(JournalHas("MessageReceived", "0x629")) << "only the refresh is news to them";

    EXPECT_EQ(runtime.Stop(), 0);
    // Read without waiting: the windows must be gone by the time Stop has returned.
    EXPECT_EQ(WindowOwner(L"MXBTray"), 0);
    EXPECT_EQ(WindowOwner(L"MXBToday"), 0);
}

TEST(MxbdeviceRuntime, WidcommTraySwitchesTheStackOnAfterItsDelayAndOffAtOnce) {
    platform::DeviceProfile widcomm;
    // The profile is filled in before the device is made from it. The tray window depends on it:
    // with the default profile the test above finds none.
    widcomm.bluetooth = platform::BluetoothStacks::Widcomm;
    TempDevice device(widcomm);
    // Set before the runtime starts. One second is long enough to see the stack still off right
    // after the command.
    ASSERT_TRUE(device.Device().SetSetting("widcomm.delay_ms", "1000"));
    // The value exists and is 0 from the start, so the later change to 1 comes from the runtime.
    ASSERT_EQ(StackMode(), 0u);
    Background runtime({"run"});
    ASSERT_TRUE(WaitFor([] { return WindowOwner(L"Bluetooth Console") != 0; }));
    bool classMatches = false;
    for (const auto& window : platform::ListWindows())
        if (window.title == L"Bluetooth Console")
            classMatches = window.className == L"WCE_BTTRAY";
    EXPECT_TRUE(classMatches);

    // 4098 asks for the stack to be switched on, 4097 further down for it to be switched off.
    ASSERT_EQ(Tool({"send", "Bluetooth Console", "WM_COMMAND", "4098"}).exitCode, 0);
    // This read has to come within the 1000 ms delay, so nothing slow may be put between the
    // command and it.
    EXPECT_EQ(StackMode(), 0u) << "the stack takes its time to come up";
    ASSERT_TRUE(WaitFor([] { return StackMode() == 1u; }));
    EXPECT_TRUE(JournalHas(
        "RegSetValueExW",
        "HKEY_LOCAL_MACHINE\\SOFTWARE\\Widcomm\\BtConfig\\General StackMode dword:0x00000001",
        runtime.Pid()));

    ASSERT_EQ(Tool({"send", "Bluetooth Console", "WM_COMMAND", "4097"}).exitCode, 0);
    // No wait here, in contrast to switching on: the value must be 0 when the command has
    // returned.
    EXPECT_EQ(StackMode(), 0u) << "off is at once";
    EXPECT_EQ(runtime.Stop(), 0);
}

TEST(MxbdeviceFire, SetsTheClockForwardToTheNextStartAndNeverBack) {
    TempDevice device;
    WriteRecorder(device, L"\\Program Files\\MXBTools\\Stand.exe", "fired.txt");
    ASSERT_EQ(Tool({"clock", "set", "2027-01-04T06:00:00"}).exitCode, 0);
    Register(L"\\Program Files\\MXBTools\\Stand.exe", "2027-01-04T07:30:05");

    auto fired = Tool({"fire"});
    ASSERT_EQ(fired.exitCode, 0) << fired.err;
    EXPECT_NE(fired.out.find(
                  "2027-01-04T07:30:05: started \\Program Files\\MXBTools\\Stand.exe AppRunAtTime"),
              std::string::npos)
        << fired.out;
    EXPECT_NE(fired.out.find("ended"), std::string::npos) << fired.out;
    EXPECT_NE(ReadHostFile(device.Host(L"\\fired.txt")).find("Stand.exe AppRunAtTime"),
              std::string::npos);
    EXPECT_TRUE(platform::PendingStarts().empty());
    EXPECT_EQ(Tool({"clock", "show"}).out.rfind("2027-01-04T07:3", 0), 0u);

    // A start already due (the phone was off for two hours) runs at the clock's present time.
    Register(L"\\Program Files\\MXBTools\\Stand.exe", "2027-01-04T07:30:05");
    ASSERT_EQ(Tool({"clock", "set", "2027-01-04T09:35:00"}).exitCode, 0);
    auto late = Tool({"fire"});
    ASSERT_EQ(late.exitCode, 0) << late.err;
    EXPECT_NE(late.out.find("2027-01-04T07:30:05: started \\Program Files\\MXBTools\\Stand.exe "
                            "AppRunAtTime as process "),
              std::string::npos)
        << late.out;
    EXPECT_NE(late.out.find(", late, at 2027-01-04T09:3"), std::string::npos) << late.out;
    std::string clock = Tool({"clock", "show"}).out;
    EXPECT_GE(clock.substr(0, 19), "2027-01-04T09:35:00") << "the clock went back: " << clock;
    EXPECT_TRUE(platform::PendingStarts().empty());

    auto nothing = Tool({"fire"});
    EXPECT_EQ(nothing.exitCode, 1);
    EXPECT_NE(nothing.err.find("no start is registered"), std::string::npos) << nothing.err;
}

}  // namespace
