// Writers killed outright (kill -9) at moments chosen at random, each in a child process that
// writes again and again: the mode editor's save, Manage's Delete, Backup and Restore (a copy
// of each mode file), the calendar's cache. Every file they write is whole afterwards, its old
// content or its new one, never a part; and the gap that a Delete killed between two of its
// renames leaves in the numbering is closed by the renumbering that the next start of Tools or
// Manage makes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "SwitchingSupport.h"
#include "core/ModeFiles.h"
#include "core/SettingsFile.h"
#include "platform/base/Text.h"
#include "platform/calendar/Calendar.h"
#include "platform/calendar/CalendarCache.h"
#include "platform/files/Files.h"
#include "support/ChildTask.h"
#include "switching/ModeDeletion.h"

using namespace core;
using namespace switching;

namespace {

namespace fs = std::filesystem;

// Two contents for a file, one long enough to take many writes of the disk.
std::wstring ModeText(int mode, bool longOne) {
    return L"<Mode>\n\t<Mode Name : Mode " + std::to_wstring(mode) + L">\n\t<Comment : " +
           std::wstring(longOne ? 200000 : 10, L'x') + L">\n<\\Mode>";
}

void SaveMode(const std::wstring& path, int mode, bool longOne) {
    SettingsFile file;
    file.Load(path);
    file.Text() = ModeText(mode, longOne);
    (void)file.Save();
    file.Release();
}

const std::wstring kBackupFolder = L"\\Backup\\MXBModes";

std::wstring BackupPath(int mode) {
    return kBackupFolder + L"\\MXBMode" + std::to_wstring(mode) + L".txt";
}

// The mode editor saves the document it edits, over and over.
MXB_CHILD_TASK(EditorSaves) {
    for (int i = 0;; ++i)
        SaveMode(ModeFilePath(3), 3, i % 2);
}

// Manage deletes mode 3 (the files after it move down a number); the modes are made again.
MXB_CHILD_TASK(ManageDeletes) {
    for (;;) {
        (void)DeleteMode(3);
        for (int n = 1; n <= 5; ++n)
            if (!platform::ReadDeviceFile(ModeFilePath(n)))
                SaveMode(ModeFilePath(n), n, n % 2);
    }
}

// Backup copies each mode file into the backup folder; its modes change between rounds.
MXB_CHILD_TASK(BackupCopies) {
    for (int i = 0;; ++i) {
        for (int n = 1; n <= 5; ++n) {
            SaveMode(ModeFilePath(n), n, i % 2);
            CopyFileW(ModeFilePath(n).c_str(), BackupPath(n).c_str(), FALSE);
        }
    }
}

// Restore copies each backed-up file over its mode; the backup changes between rounds.
MXB_CHILD_TASK(RestoreCopies) {
    for (int i = 0;; ++i) {
        for (int n = 1; n <= 5; ++n) {
            SaveMode(BackupPath(n), n, i % 2);
            CopyFileW(BackupPath(n).c_str(), ModeFilePath(n).c_str(), FALSE);
        }
    }
}

// Each process that finds no cache of the calendar parses it and leaves one.
MXB_CHILD_TASK(CacheWrites) {
    platform::Device* device = platform::Device::Current();
    if (!device)
        return 1;
    for (;;) {
        fs::remove(device->CalendarCacheFile());
        platform::calendar::ForgetOpenCalendar();
        (void)platform::Calendar::Open();
    }
}

// The bytes a settings file of this content has on the device.
std::string SavedBytes(int mode, bool longOne) {
    const std::wstring scratch = L"\\My Documents\\scratch.txt";
    SaveMode(scratch, mode, longOne);
    std::string bytes = platform::ReadDeviceFile(scratch).value_or("");
    DeleteFileW(scratch.c_str());
    return bytes;
}

// Starts the task and kills it at a random moment, again and again; after each kill, check().
template <typename Check>
void KillAtRandom(const char* task, Check check) {
    std::mt19937 random(20270104);
    std::uniform_int_distribution<int> delayMs(0, 150);
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(std::string(task) + ", round " + std::to_string(round));
        pid_t child = mxbtest::StartChild(task, {});
        ASSERT_GT(child, 0);
        // A random moment, not a measured one: nothing is asserted about how long anything takes.
        std::this_thread::sleep_for(std::chrono::milliseconds(50 + delayMs(random)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended by itself";
        check();
    }
}

class KilledWritersTest : public ::testing::Test {
  protected:
    mxbtest::TempDevice device;
    void SetUp() override {
        mxbtest::PrepareProgramFiles();
        fs::create_directories(device.Host(kBackupFolder));
        for (int n = 1; n <= 5; ++n) {
            known_.insert(SavedBytes(n, false));
            known_.insert(SavedBytes(n, true));
            SaveMode(ModeFilePath(n), n, n % 2);
            SaveMode(BackupPath(n), n, n % 2);
        }
    }

    // The file is one of the contents its writers write.
    void ExpectWhole(const std::wstring& path) const {
        std::optional<std::string> bytes = platform::ReadDeviceFile(path);
        ASSERT_TRUE(bytes) << platform::ToUtf8(path);
        EXPECT_TRUE(known_.count(*bytes))
            << platform::ToUtf8(path) << " is cut, " << bytes->size() << " bytes";
    }

    std::set<std::string> known_;
};

TEST_F(KilledWritersTest, AKilledSaveOrCopyLeavesEveryFileWhole) {
    struct Case {
        const char* task;
        std::vector<std::wstring> files;
    };
    std::vector<std::wstring> modes, backups;
    for (int n = 1; n <= 5; ++n) {
        modes.push_back(ModeFilePath(n));
        backups.push_back(BackupPath(n));
    }
    const Case cases[] = {
        {"EditorSaves", {ModeFilePath(3)}},
        {"BackupCopies", backups},
        {"RestoreCopies", modes},
    };
    for (const Case& c : cases)
        KillAtRandom(c.task, [&] {
            for (const std::wstring& file : c.files)
                ExpectWhole(file);
        });
}

TEST_F(KilledWritersTest, AKilledDeleteLeavesWholeFilesAndAGapTheNextRenumberingCloses) {
    KillAtRandom("ManageDeletes", [&] {
        std::vector<int> present;
        for (int n = 1; n <= kModeCount; ++n)
            if (platform::ReadDeviceFile(ModeFilePath(n))) {
                present.push_back(n);
                ExpectWhole(ModeFilePath(n));
            }
        FollowRenumbering(CloseModeNumberingGap());
        std::vector<int> closed;
        for (int n = 1; n <= kModeCount; ++n)
            if (platform::ReadDeviceFile(ModeFilePath(n)))
                closed.push_back(n);
        EXPECT_EQ(closed.size(), present.size());
        for (std::size_t i = 0; i < closed.size(); ++i)
            EXPECT_EQ(closed[i], static_cast<int>(i) + 1) << "a gap is left";
    });
}

TEST_F(KilledWritersTest, AKilledCacheWriteLeavesNoCacheOrAWholeOne) {
    mxbtest::WriteDeviceCalendar(mxbtest::IcsCalendar(mxbtest::Events({
        "SUMMARY:Stand-up\nDTSTART:20261221T090000\nDTEND:20261221T091500\n"
        "RRULE:FREQ=DAILY\nX-MICROSOFT-CDO-BUSYSTATUS:BUSY",
    })));
    const fs::path cache = device.Device().CalendarCacheFile();
    KillAtRandom("CacheWrites", [&] {
        std::string bytes = mxbtest::ReadHostFile(cache);
        if (bytes.empty())
            return;
        ASSERT_GT(bytes.size(), platform::calendar::kCacheHeaderSize);
        EXPECT_EQ(platform::calendar::SealCache(
                      std::string_view(bytes).substr(platform::calendar::kCacheHeaderSize)),
                  bytes)
            << "the cache is cut";
    });
}

}  // namespace
