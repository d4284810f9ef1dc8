// status: what a person looks for, read from the device's real registry, the program's own
// files and the services' state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/Time.h"
#include "platform/telephony/Sim.h"
#include "support/DeviceTool.h"

namespace {

using namespace mxbtest;

// The device here holds only what TempDevice sets up: no program has been started on it, so the
// mode line must say so instead of naming a mode.
TEST(MxbdeviceStatus, AFreshDeviceShowsWhatThePhoneIsSetTo) {
    TempDevice device;
    auto status = Tool({"status"});
    ASSERT_EQ(status.exitCode, 0) << status.err;
    SCOPED_TRACE(status.out);
    EXPECT_EQ(StatusValue(status.out, "Current mode"),
              "none (the program has not made its files yet)");
    // The folder is compared with what follows it, up to the screen's dpi; whatever the line says
    // after that is left open.
    EXPECT_NE(
        StatusValue(status.out, "Device").find(device.Folder().string() + " (MXB Phone 5, 96 dpi"),
        std::string::npos);
    // The time differs from run to run, so the line is only required to parse as a local time.
    EXPECT_TRUE(platform::ParseLocalTime(StatusValue(status.out, "Clock")));
    // Every part a person looks for has its line.
    for (const char* label : {"System volume",
                              "Phone volume",
                              "Speaker volume",
                              "Ring script",
                              "Ring tone",
                              "Auto pick-up",
                              "Sound mask",
                              "Radio",
                              "SIM",
                              "Bluetooth (platform stack)",
                              "Widcomm stack",
                              "Headset",
                              "Backlight on battery",
                              "Backlight on power",
                              "Suspend time-out",
                              "Screen power",
                              "Screen orientation",
                              "Last call placed",
                              "Last sound played",
                              "Last program started",
                              "Pending start",
                              "Live windows",
                              "Watcher",
                              "Line monitors"}) {
        // StatusValue answers a missing label with a text that begins "<no line", so finding that
        // text at position 0 is the failure. A line that is there but has no value passes.
        EXPECT_EQ(StatusValue(status.out, label).rfind("<no line", 0), std::string::npos) << label;
    }
    EXPECT_EQ(StatusValue(status.out, "Watcher"), "not running");
    EXPECT_EQ(StatusValue(status.out, "Widcomm stack"), "not on this phone");
}

TEST(MxbdeviceStatus, ShowsRegistryValuesAsAPersonReadsThem) {
    TempDevice device;
    struct Case {
        const char* name;
        const char* key;
        const char* value;
        // The type and the data in one word, as reg set takes them. A dword is hexadecimal:
        // dword:1111 is shown as 0x00001111.
        const char* typed;
        const char* label;
        // The beginning of the value; what comes after it on the line is not compared.
        const char* shown;
    };
    const Case cases[] = {
        {"a level of the table", "HKCU\\ControlPanel\\Volume", "Volume", "dword:66666666",
         "System volume", "level 2 (0x66666666)"},
        {"a volume set by hand shows as it is", "HKCU\\ControlPanel\\Volume", "Ringer",
         "dword:12345678", "Phone volume", "0x12345678"},
        {"in-call level 0 is not silence", "HKCU\\ControlPanel\\Phone", "Vol", "dword:1111",
         "Speaker volume", "level 0 (0x00001111)"},
        {"ring tone with its trailing blank", "HKCU\\ControlPanel\\Sounds\\RingTone0", "Sound",
         "sz:mystic ", "Ring tone", "\"mystic \""},
        {"auto pick-up", "HKCU\\ControlPanel\\AutoPickUp", "AutoPickUp", "dword:1", "Auto pick-up",
         "on, after 3 rings"},
        {"a time-out of 0 is never", "HKLM\\System\\CurrentControlSet\\Control\\Power\\Timeouts",
         "BattSuspendTimeout", "dword:0", "Suspend time-out", "battery never"},
        {"headset", "HKCU\\Software\\HTC\\BTProfile", "ON", "dword:1", "Headset", "on"},
    };
    // All cases share one device, so each value stays set for the cases after it. That does no
    // harm because each case reads a line of its own value.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Tool({"reg", "set", c.key, c.value, c.typed}).exitCode, 0);
        auto shown = StatusValue(Tool({"status"}).out, c.label);
        // rfind from position 0 gives 0 only when the line begins with the expected text, so
        // "battery never" passes whatever follows it.
        EXPECT_EQ(shown.rfind(c.shown, 0), 0u) << shown;
    }
}

TEST(MxbdeviceStatus, NamesTheCurrentModeOnceTheProgramHasRun) {
    TempDevice device;
    // Waiting for the program to finish matters: the next line reads the mode at once, without
    // trying again.
    auto run = Tool({"start", "--wait", "MXBTools", "SetMode", "2"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(StatusValue(Tool({"status"}).out, "Current mode"), "2 \"Quiet\"");

    // A number in the global file that names no mode file is shown as such.
    auto global = device.Host(L"\\Program Files\\MXBTools\\MXBModes\\MXBPhone.txt");
    std::string text = ReadHostFile(global);
    // The search is asserted because replace would throw on a position that was not found.
    auto at = text.find("<DefaultMode : 2>");
    ASSERT_NE(at, std::string::npos) << text;
    // 17 is the length of the whole element, "<DefaultMode : 2>"; its replacement is as long, so
    // only the digit changes.
    text.replace(at, 17, "<DefaultMode : 9>");
    WriteHostFile(global, text);
    EXPECT_EQ(StatusValue(Tool({"status"}).out, "Current mode"), "9 (no such mode file)");
}

TEST(MxbdeviceStatus, NeverShowsTheSimPin) {
    TempDevice device;
    ASSERT_TRUE(platform::InsertSim(L"8642"));
    auto status = Tool({"status"});
    ASSERT_EQ(status.exitCode, 0) << status.err;
    // The whole output is searched, not just the SIM line, so the PIN may not turn up under
    // another label either.
    EXPECT_EQ(status.out.find("8642"), std::string::npos) << status.out;
    // Without this check the test would also pass if status had missed the PIN lock altogether,
    // since there would then be no PIN to show.
    EXPECT_NE(StatusValue(status.out, "SIM"), "ready (no PIN lock)") << status.out;
}

}  // namespace
