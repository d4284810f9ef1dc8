// reg get|set|delete|export|import against the device's real registry.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/registry/Registry.h"
#include "platform/storage/Journal.h"
#include "support/DeviceTool.h"
#include "support/TempDevice.h"
#include "support/WaitFor.h"

namespace {

using mxbtest::BuiltProgram;
using mxbtest::Run;

// Each call is a process of its own, so whatever one call reads from another has gone through the
// device's stored registry.
mxbtest::RunResult Device(const std::vector<std::string>& args) {
    return Run(BuiltProgram("mxbdevice"), args);
}

// Every case writes with one process and reads with the next, and the printed line must match to
// the last character.
TEST(MxbdeviceRegistry, SetThenGetGivesTheRegForm) {
    mxbtest::TempDevice device;
    // typed is the form the set command takes, a type, a colon and the data. shown is the line of
    // a .reg file that get prints.
    struct Case {
        const char* name;
        const char* key;
        const char* value;
        const char* typed;
        const char* shown;
    };
    // Short and long root names are both accepted. In .reg text each quote and backslash gets a
    // backslash before it, so the data \Windows\"a".wav is shown as \\Windows\\\"a\".wav. An empty
    // value name means the key's default value, which is written as @.
    const Case cases[] = {
        {"dword in hex", "HKCU\\ControlPanel\\Volume", "Volume", "dword:66666666",
         "\"Volume\"=dword:66666666\n"},
        {"short hex is padded", "HKEY_CURRENT_USER\\ControlPanel\\Volume", "Mute", "dword:7",
         "\"Mute\"=dword:00000007\n"},
        {"text, blank kept", "HKCU\\ControlPanel\\Sounds\\RingTone0", "Sound", "sz:mystic ",
         "\"Sound\"=\"mystic \"\n"},
        {"text with quote and backslash", "HKLM\\Software\\Made\\By\\Test", "Path",
         "sz:\\Windows\\\"a\".wav", "\"Path\"=\"\\\\Windows\\\\\\\"a\\\".wav\"\n"},
        {"the default value", "HKLM\\Software\\Made", "", "sz:Reminders", "@=\"Reminders\"\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto set = Device({"reg", "set", c.key, c.value, c.typed});
        ASSERT_EQ(set.exitCode, 0) << set.err;
        auto got = Device({"reg", "get", c.key, c.value});
        ASSERT_EQ(got.exitCode, 0) << got.err;
        EXPECT_EQ(got.out, c.shown);
    }
    // The program reads what the tool wrote, through the platform's own calls.
    HKEY key = nullptr;
    // The path begins with a backslash here, as the tool's paths do not, and has to lead to the
    // same key.
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"\\ControlPanel\\Volume", 0, KEY_READ, &key),
              ERROR_SUCCESS);
    // size goes in as the room in value, 4 bytes, and comes back as the length of the data, so it
    // has to be set before the call.
    DWORD type = 0, value = 0, size = sizeof value;
    ASSERT_EQ(
        RegQueryValueExW(key, L"Volume", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size),
        ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(type, REG_DWORD);
    // The first case wrote this number. The second wrote to the same key, but under the name Mute,
    // so Volume still has it.
    EXPECT_EQ(value, 0x66666666u);
}

// Without a value name delete takes the key and all below it. With one it takes that value alone.
TEST(MxbdeviceRegistry, DeleteRemovesAValueOrAWholeKey) {
    mxbtest::TempDevice device;
    // The subkey is there to show later that deleting the parent takes its children too.
    ASSERT_EQ(Device({"reg", "set", "HKLM\\Software\\Gone\\Deep", "A", "dword:1"}).exitCode, 0);
    ASSERT_EQ(Device({"reg", "set", "HKLM\\Software\\Gone", "B", "sz:b"}).exitCode, 0);
    ASSERT_EQ(Device({"reg", "set", "HKLM\\Software\\Gone", "C", "sz:c"}).exitCode, 0);

    ASSERT_EQ(Device({"reg", "delete", "HKLM\\Software\\Gone", "B"}).exitCode, 0);
    // get without a value name prints the values of the key itself: B is gone, C is left, and the
    // subkey Deep is not listed.
    EXPECT_EQ(Device({"reg", "get", "HKLM\\Software\\Gone"}).out, "\"C\"=\"c\"\n");

    ASSERT_EQ(Device({"reg", "delete", "HKLM\\Software\\Gone"}).exitCode, 0);
    // Asks for the child, not for the deleted key, to see that the whole branch went.
    EXPECT_EQ(Device({"reg", "get", "HKLM\\Software\\Gone\\Deep"}).exitCode, 1);
    auto root = Device({"reg", "delete", "HKLM"});
    EXPECT_EQ(root.exitCode, 1) << "a whole root is a device to make anew, not a key";
    // A key that a fresh device has must still print something, so the refused command did not
    // delete part of the root before it failed.
    EXPECT_NE(
        Device({"reg", "get", "HKLM\\System\\CurrentControlSet\\Control\\Power\\Timeouts"}).out,
        "");
}

// The full export is the measure: its text before the change and after the import must be equal,
// which also needs the export to come in a steady order.
TEST(MxbdeviceRegistry, ExportThenImportRestoresWhatChanged) {
    mxbtest::TempDevice device;
    auto before = Device({"reg", "export"});
    ASSERT_EQ(before.exitCode, 0) << before.err;
    ASSERT_EQ(before.out.rfind("REGEDIT4", 0), 0u) << before.out.substr(0, 80);
    // Saved beside the device folder, so the file is not part of the device it describes.
    auto saved = device.Folder().parent_path() / "saved.reg";
    mxbtest::WriteHostFile(saved, before.out);

    ASSERT_EQ(Device({"reg", "set", "HKCU\\ControlPanel\\Volume", "Volume", "dword:0"}).exitCode,
              0);
    // Makes sure that the change can be seen in the export. Otherwise an import that did nothing
    // would pass the comparison below.
    ASSERT_NE(Device({"reg", "export"}).out, before.out);
    auto imported = Device({"reg", "import", saved.string()});
    ASSERT_EQ(imported.exitCode, 0) << imported.err;
    EXPECT_EQ(Device({"reg", "export"}).out, before.out);

    // With a key given, export must keep to that branch: its long root name appears, and no key of
    // the other root does.
    auto one = Device({"reg", "export", "HKCU\\ControlPanel\\Volume"});
    ASSERT_EQ(one.exitCode, 0) << one.err;
    EXPECT_NE(one.out.find("[HKEY_CURRENT_USER\\ControlPanel\\Volume]"), std::string::npos)
        << one.out;
    EXPECT_EQ(one.out.find("[HKEY_LOCAL_MACHINE"), std::string::npos) << one.out;
}

// A text that names no key or no value is a wrong command line (2); a key or file that is not
// there is a refusal (1).
TEST(MxbdeviceRegistry, BadInputFailsWithItsReason) {
    mxbtest::TempDevice device;
    auto badReg = device.Folder().parent_path() / "bad.reg";
    mxbtest::WriteHostFile(badReg, "REGEDIT4\n\n[HKEY_CURRENT_USER\\Made]\n\"A\"=dword:zz\n");
    const mxbtest::TurnedDown cases[] = {
        {"bad hex",
         {"reg", "set", "HKCU\\ControlPanel\\Volume", "Volume", "dword:6666WW66"},
         2,
         "6666WW66"},
        {"no type",
         {"reg", "set", "HKCU\\ControlPanel\\Volume", "Volume", "66666666"},
         2,
         "66666666"},
        {"unknown root",
         {"reg", "get", "HKEY_USERS\\Default"},
         2,
         "HKEY_CURRENT_USER or HKEY_LOCAL_MACHINE"},
        {"unknown root to set",
         {"reg", "set", "ControlPanel\\Volume", "A", "dword:1"},
         2,
         "does not start with"},
        {"missing key", {"reg", "get", "HKCU\\ControlPanel\\Nowhere"}, 1, "Nowhere"},
        {"missing value", {"reg", "get", "HKCU\\ControlPanel\\Volume", "Loudness"}, 1, "Loudness"},
        {"missing file", {"reg", "import", "/nonexistent/x.reg"}, 1, "/nonexistent/x.reg"},
        {"broken file", {"reg", "import", badReg.string()}, 1, "line 4"},
        {"set without data",
         {"reg", "set", "HKCU\\ControlPanel\\Volume", "Volume"},
         2,
         "missing words"},
        {"get with a third word", {"reg", "get", "HKCU\\A", "B", "C"}, 2, "unexpected word 'C'"},
        {"no such reg command", {"reg", "list"}, 2, "unknown command 'reg list'"},
    };
    mxbtest::ExpectTurnedDown(cases);
    // The broken file changed nothing, not even the key it names before the error.
    EXPECT_EQ(Device({"reg", "get", "HKCU\\Made"}).exitCode, 1);
}

// The writes are made by the test process and read by the tool, so the lines must pass through the
// device's journal and not through memory.
TEST(MxbdeviceJournal, PrintsTheProgramsRegistryWritesInOrder) {
    mxbtest::TempDevice device;
    // The program's writes go through the platform's calls and each leaves one line.
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"\\ControlPanel\\Volume", 0, KEY_SET_VALUE, &key),
              ERROR_SUCCESS);
    // Two different numbers under the same name, so each line can be found by its data and their
    // order compared.
    for (DWORD volume : {0x33333333u, 0x66666666u}) {
        ASSERT_EQ(RegSetValueExW(key, L"Volume", 0, REG_DWORD,
                                 reinterpret_cast<const BYTE*>(&volume), sizeof volume),
                  ERROR_SUCCESS);
    }
    RegCloseKey(key);

    auto all = Device({"journal"});
    ASSERT_EQ(all.exitCode, 0) << all.err;
    auto first = all.out.find(
        "RegSetValueExW HKEY_CURRENT_USER\\ControlPanel\\Volume Volume dword:0x33333333");
    auto second = all.out.find(
        "RegSetValueExW HKEY_CURRENT_USER\\ControlPanel\\Volume Volume dword:0x66666666");
    ASSERT_NE(first, std::string::npos) << all.out;
    ASSERT_NE(second, std::string::npos) << all.out;
    EXPECT_LT(first, second);
    // The blanks around the id keep it from matching the end of a longer number.
    EXPECT_NE(all.out.find(" " + std::to_string(getpid()) + " RegSetValueExW"), std::string::npos)
        << "each line names the process that made the write";

    // Starting from 0 gives the journal from its beginning, including whatever was written before
    // this test's own lines.
    auto lines = platform::ReadJournal(0);
    // The next line takes the last but one element, so a shorter list has to end the test here.
    ASSERT_GE(lines.size(), 2u);
    // --since leaves out the number it is given: with that of the last but one line, exactly the
    // last line comes out.
    auto since = Device({"journal", "--since", std::to_string(lines[lines.size() - 2].seq)});
    EXPECT_EQ(since.out, lines.back().Format() + "\n");
}

// The follower runs in the background with its output sent to a file, which the test polls while
// it adds lines.
TEST(MxbdeviceJournal, FollowPrintsNewLinesUntilStopped) {
    mxbtest::TempDevice device;
    auto output = device.Folder().parent_path() / "follow.txt";
    mxbtest::Background follow({"journal", "--follow"}, output.string());
    platform::Journal("MessageBeep", "0x30");
    ASSERT_TRUE(mxbtest::WaitFor([&] {
        // The blank before and the line end after make sure that a whole line has arrived, not the
        // first part of one.
        return mxbtest::ReadHostFile(output).find(" MessageBeep 0x30\n") != std::string::npos;
    }));
    // Written only once the first line has been seen. By then the follower is past its start, so
    // this line can reach the file only if it keeps looking for new ones.
    platform::Journal("MessageBeep", "0x10");
    ASSERT_TRUE(mxbtest::WaitFor([&] {
        return mxbtest::ReadHostFile(output).find(" MessageBeep 0x10\n") != std::string::npos;
    }));
    EXPECT_EQ(follow.Stop(), 0) << "stopping is the normal end of following";
    // Both lines are known to be in the file here, so the two positions can be compared.
    EXPECT_LT(mxbtest::ReadHostFile(output).find("0x30"),
              mxbtest::ReadHostFile(output).find("0x10"));
}

}  // namespace
