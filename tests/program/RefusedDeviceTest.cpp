// Every program on a device whose storage refuses it: a damaged page of its database, a full
// disk, a read-only device folder, files and folders without the rights asked of them. What the
// device refused is said on standard error and the program ends with exit code 1; a mode that did
// not reach the phone is not recorded as current; what only reads keeps working where the device
// lets it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/ModeFiles.h"
#include "core/RegistryValues.h"
#include "platform/calendar/Calendar.h"
#include "platform/storage/DeviceFaults.h"
#include "support/BrokenStorage.h"
#include "support/ProgramFiles.h"
#include "support/ReadOnlyFolder.h"
#include "support/TempDevice.h"

using namespace core;

namespace {

namespace fs = std::filesystem;
using mxbtest::RunResult;

constexpr DWORD kQuietVolume = 0x66666666;  // what mode 2 sets
constexpr DWORD kLoudVolume = 0xFFFFFFFF;   // what mode 4 sets

std::optional<DWORD> SystemVolume() {
    return ReadDword(HKEY_CURRENT_USER, L"\\ControlPanel\\Volume", L"Volume");
}

// One run of a program of the project, and what it must do on the broken device.
struct Command {
    const char* program;  // "MXBTools" or "mxbdevice"
    std::vector<std::string> words;
    bool refused;  // exit code 1 with the reason; else exit code 0 and nothing on standard error
};

std::string Shown(const Command& command) {
    std::string shown = command.program;
    for (const std::string& word : command.words)
        shown += " " + word;
    return shown;
}

// Runs the command on the device that MXB_DEVICE names and checks it against the expectation;
// a refusal must name its reason.
void Expect(const Command& command, const std::string& reason, int timeoutMs = 30000) {
    SCOPED_TRACE(Shown(command));
    RunResult run = mxbtest::Run(mxbtest::BuiltProgram(command.program), command.words, timeoutMs);
    if (!command.refused) {
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err, "");
        return;
    }
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err.rfind(std::string(command.program) + ": ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(reason), std::string::npos) << run.err;
}

// The phone in the Quiet mode (2), made current by the program, with no watcher wanted.
void QuietPhone() {
    mxbtest::PrepareProgramFiles();
    RunResult quiet = mxbtest::Run(mxbtest::BuiltProgram("MXBTools"), {"SetMode", "2"});
    ASSERT_EQ(quiet.exitCode, 0) << quiet.err;
    ASSERT_EQ(SystemVolume(), kQuietVolume);
}

// The phone is still in the Quiet mode, and the global settings still name it.
void ExpectStillQuiet() {
    EXPECT_EQ(mxbtest::GlobalValue(L"DefaultMode"), L"2");
    EXPECT_EQ(SystemVolume(), kQuietVolume);
}

TEST(RefusedDevice, ADamagedPageFailsWhatReadsOrWritesItAndNothingElse) {
    struct Case {
        const char* table;
        std::vector<Command> commands;
    };
    const Case cases[] = {
        {"journal",
         {{"mxbdevice", {"journal"}, true},
          {"mxbdevice", {"reg", "export"}, false},
          // Every effect is journaled in its own transaction: no part of the mode reaches the
          // phone.
          {"MXBTools", {"SetMode", "4"}, true},
          {"MXBTools", {"ReSchedule"}, true}}},
        {"reg_values",
         {{"mxbdevice", {"reg", "export"}, true},
          {"mxbdevice", {"reg", "get", "HKCU\\ControlPanel\\Volume"}, true},
          {"mxbdevice", {"reg", "set", "HKCU\\ControlPanel\\Volume", "Volume", "dword:1"}, true},
          {"mxbdevice", {"journal"}, false},
          {"MXBTools", {"SetMode", "4"}, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        mxbtest::TempDevice device;
        ASSERT_NO_FATAL_FAILURE(QuietPhone());
        mxbtest::DamageTable(device, c.table);
        for (const Command& command : c.commands)
            Expect(command, "the database is damaged");
        EXPECT_EQ(mxbtest::GlobalValue(L"DefaultMode"), L"2");
        if (std::string(c.table) != "reg_values") {
            EXPECT_EQ(SystemVolume(), kQuietVolume);
        }
    }
}

// The disk fills up at every size from nothing left to enough for a switch: the switch is made
// whole, or refused with "disk full" and the phone and its record stay as they were.
TEST(RefusedDevice, AFullDiskSaysSoAndRecordsNoModeThePhoneDidNotTake) {
    if (std::string why = mxbtest::PrivateMounts(); !why.empty())
        GTEST_SKIP() << why;
    mxbtest::TempDevice device;
    ASSERT_NO_FATAL_FAILURE(QuietPhone());
    platform::Status copied = device.Device().Db().CheckpointAll();
    ASSERT_TRUE(copied) << copied.message();
    const fs::path home = device.Folder();
    mxbtest::SmallDisk disk(home.parent_path() / "disk", 4096);
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Error();
    const fs::path copy = home.parent_path() / "disk" / "device";

    int made = 0;
    int refused = 0;
    int putBack = 0;
    for (int freeKilobytes = 0; freeKilobytes <= 160; freeKilobytes += 8) {
        SCOPED_TRACE(std::to_string(freeKilobytes) + " KB free");
        // Nothing of the device is open while it is copied.
        platform::Device::Select("/dev/null/mxbtest-closed");
        fs::copy(home, copy, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
        disk.FillUpTo(freeKilobytes);
        setenv("MXB_DEVICE", copy.c_str(), 1);

        RunResult run = mxbtest::Run(mxbtest::BuiltProgram("MXBTools"), {"SetMode", "4"});
        RunResult set = mxbtest::Run(mxbtest::BuiltProgram("mxbdevice"),
                                     {"reg", "set", "HKCU\\Full", "Value", "dword:1"});

        disk.MakeRoom();
        platform::Device::Select(copy);
        if (run.exitCode == 0) {
            ++made;
            EXPECT_EQ(run.err, "");
            EXPECT_EQ(mxbtest::GlobalValue(L"DefaultMode"), L"4");
            EXPECT_EQ(SystemVolume(), kLoudVolume);
        } else {
            ++refused;
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_NE(run.err.find("disk full"), std::string::npos) << run.err;
            ExpectStillQuiet();
            // Room for the record but not for the switch: the record made first is put back.
            if (run.err.find("not made current: cannot write the device database") !=
                std::string::npos)
                ++putBack;
        }
        if (set.exitCode != 0) {
            EXPECT_EQ(set.exitCode, 1);
            EXPECT_NE(set.err.find("disk full"), std::string::npos) << set.err;
        }
        platform::Device::Select("/dev/null/mxbtest-closed");
        fs::remove_all(copy);
    }
    platform::Device::Select(home);
    setenv("MXB_DEVICE", home.c_str(), 1);
    EXPECT_GT(refused, 0) << "the smallest rooms hold no switch";
    EXPECT_GT(made, 0) << "the largest rooms hold a switch";
    EXPECT_GT(putBack, 0) << "some room holds the record and not the switch";
}

// A device folder that cannot be written: every change is refused and says so, reading works
// where the database's log files are there to read through, and nothing changes.
TEST(RefusedDevice, AReadOnlyDeviceFolderFailsEveryChangeAndSaysSo) {
    if (std::string why = mxbtest::PrivateMounts(); !why.empty())
        GTEST_SKIP() << why;
    struct Case {
        const char* state;
        bool logFiles;  // the files the database's readers share are there
    };
    const Case cases[] = {
        {"a device in use, with its log files", true},
        {"a device that no process had open, without them", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        mxbtest::TempDevice device;
        ASSERT_NO_FATAL_FAILURE(QuietPhone());
        if (!c.logFiles) {
            platform::Status copied = device.Device().Db().CheckpointAll();
            ASSERT_TRUE(copied) << copied.message();
            platform::Device::Select("/dev/null/mxbtest-closed");
            fs::remove(device.Folder() / "device.db-wal");
            fs::remove(device.Folder() / "device.db-shm");
        }
        const bool readsRefused = !c.logFiles;
        const Command commands[] = {
            {"MXBTools", {"SetMode", "4"}, true},
            {"MXBTools", {"AppRunAtTime"}, true},
            {"MXBTools", {"ReSchedule"}, true},
            {"mxbdevice", {"reg", "set", "HKCU\\ControlPanel\\Volume", "Volume", "dword:1"}, true},
            {"mxbdevice", {"clock", "set", "2026-12-18T18:00:00"}, true},
            {"mxbdevice", {"call", "incoming", "0123456789"}, true},
            {"mxbdevice", {"calendar", "clear"}, true},
            // Not "cannot make the runtime's windows": the folder is what refused them.
            {"mxbdevice", {"run"}, true},
            {"mxbdevice", {"status"}, readsRefused},
            {"mxbdevice", {"journal"}, readsRefused},
            {"mxbdevice", {"reg", "export"}, readsRefused},
            // A command the program does not know reads its files and writes nothing.
            {"MXBTools", {"Hello"}, readsRefused},
        };
        {
            mxbtest::ReadOnlyMount readOnly(device.Folder());
            if (!readOnly.Mounted())
                GTEST_SKIP() << readOnly.Error();
            for (const Command& command : commands)
                Expect(command, "the device folder is read-only", 10000);
        }
        platform::Device::Select(device.Folder());
        ExpectStillQuiet();
    }
}

// Settings files without a write right (their folder writable): the device keeps a file's
// read-only mark for every user, the superuser the tests run as included, so the programs meet
// it as any user would. Every switch is refused with "access denied", as a full disk is.
TEST(RefusedDevice, SettingsFilesWithoutTheRightToWriteThemRefuseEverySwitch) {
    mxbtest::TempDevice device;
    ASSERT_NO_FATAL_FAILURE(QuietPhone());
    // Loud's switch time falls due before the next scheduled run.
    mxbtest::SetModeValue(4, L"Switch Time", L"1234567:7:30/");
    const std::string bin = "mxbdevice";
    ASSERT_EQ(
        mxbtest::Run(mxbtest::BuiltProgram(bin), {"clock", "set", "2026-12-21T07:00:00"}).exitCode,
        0);
    ASSERT_EQ(mxbtest::Run(mxbtest::BuiltProgram("MXBTools"), {"ReSchedule"}).exitCode, 0);
    ASSERT_EQ(
        mxbtest::Run(mxbtest::BuiltProgram(bin), {"clock", "set", "2026-12-21T07:30:05"}).exitCode,
        0);
    const fs::path modes = device.Host(ModesFolder());
    for (const auto& entry : fs::directory_iterator(modes))
        fs::permissions(entry.path(), fs::perms::owner_read);
    // SetMode records first: nothing is applied. The scheduled run applies first, and says
    // that the mode it applied is not recorded.
    Expect({"MXBTools", {"SetMode", "4"}, true}, "access denied");
    ExpectStillQuiet();
    Expect({"MXBTools", {"AppRunAtTime"}, true}, "access denied");
    Expect({"mxbdevice", {"status"}, false}, "");
    for (const auto& entry : fs::directory_iterator(modes))
        fs::permissions(entry.path(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(mxbtest::GlobalValue(L"DefaultMode"), L"2");
}

// What the kernel itself denies is a refusal too. The test's own thread puts aside the
// superuser's right to write anywhere (ReadOnlyFolder), which a program started from it would
// get back at its start, so this one is asked in the test's process.
TEST(RefusedDevice, AFolderTheKernelDeniesIsARefusalWithItsReason) {
    mxbtest::TempDevice device;
    mxbtest::WriteHostFile(device.Folder() / "calendar.ics",
                           "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n");
    platform::DeviceFaultWatch watch;
    platform::Status cleared;
    {
        mxbtest::ReadOnlyFolder locked(device.Folder());
        cleared = platform::ClearCalendar();
    }
    EXPECT_FALSE(cleared);
    EXPECT_NE(cleared.message().find("access denied"), std::string::npos) << cleared.message();
    ASSERT_TRUE(watch.Fault()) << "the refusal is noted, so the command fails with it";
    EXPECT_NE(watch.Fault()->find("access denied"), std::string::npos) << *watch.Fault();
    EXPECT_TRUE(fs::exists(device.Folder() / "calendar.ics"));
}

}  // namespace
