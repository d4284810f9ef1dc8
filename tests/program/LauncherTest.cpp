// The two shortcut launchers, started from a device folder of their own.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/storage/Journal.h"
#include "support/TempDevice.h"
#include "support/WaitFor.h"

namespace {

namespace fs = std::filesystem;

// A stand-in for the program that writes down the words it was started with.
void WriteRecorder(const fs::path& file, const std::string& record) {
    // The first line of the record is the number of words and each word follows on its own line,
    // so a start with Tools alone gives "1\nTools\n". The record lands beside the script that ran,
    // which tells the two copies apart. It is written under a .tmp name and moved into place, so
    // whoever polls for the final name cannot read it half written.
    mxbtest::WriteHostFile(
        file, "#!/bin/sh\nd=$(dirname \"$0\")\nprintf '%s\\n' \"$#\" \"$@\" > \"$d/" + record +
                  ".tmp\" && mv \"$d/" + record + ".tmp\" \"$d/" + record + "\"\n");
    // Without the execute right the script could not be started as a program.
    fs::permissions(file, fs::perms::owner_all);
}

// Existence is enough to wait for, because the recorder renames a finished file into place.
std::string WaitForFile(const fs::path& file) {
    mxbtest::WaitFor([&] { return fs::exists(file); });
    return mxbtest::ReadHostFile(file);
}

TEST(Launcher, StartsTheProgramInItsOwnFolderWithTheWordOfItsBuild) {
    struct Case {
        const char* launcher;
        const char* word;
    };
    for (const Case& c : {Case{"MXBToolsShortCut", "Tools"}, Case{"MXBMenuShortCut", "Menu"}}) {
        SCOPED_TRACE(c.launcher);
        mxbtest::TempDevice device;
        const std::wstring folder = L"\\Storage Card\\My Shortcuts";
        fs::path host = device.Host(folder);
        fs::create_directories(host);
        fs::copy_file(mxbtest::BuiltProgram(c.launcher), host / (std::string(c.launcher) + ".exe"));
        WriteRecorder(host / "MXBTools.exe", "started");
        // The installed program must not be the one that starts.
        fs::path installed = device.Host(L"\\Program Files\\MXBTools\\MXBTools.exe");
        fs::remove(installed);
        WriteRecorder(installed, "wrong");

        // The launcher gets two words of its own; the count of 1 expected in the record shows that
        // neither is passed on.
        mxbtest::RunResult run =
            mxbtest::Run(host / (std::string(c.launcher) + ".exe"), {"ignored", "words"});
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.out, "");
        // The launcher may end before the program it started has written anything, hence the wait.
        // This also puts the check for "wrong" after the start has been recorded.
        EXPECT_EQ(WaitForFile(host / "started"), "1\n" + std::string(c.word) + "\n");
        int starts = 0;
        for (const auto& line : platform::ReadJournal(0)) {
            if (line.operation != "CreateProcessW")
                continue;
            // Other operations may stand in the journal too; just the process starts count, and
            // there must be exactly one.
            ++starts;
            EXPECT_NE(line.arguments.find("\\Storage Card\\My Shortcuts\\MXBTools.exe"),
                      std::string::npos)
                << line.arguments;
        }
        EXPECT_EQ(starts, 1);
        EXPECT_FALSE(fs::exists(installed.parent_path() / "wrong"));
    }
}

TEST(Launcher, EndsQuietlyWhenTheProgramIsMissing) {
    mxbtest::TempDevice device;
    fs::path host = device.Host(L"\\Storage Card");
    fs::create_directories(host);
    // The launcher is copied alone, with no MXBTools.exe beside it.
    fs::copy_file(mxbtest::BuiltProgram("MXBToolsShortCut"), host / "MXBToolsShortCut.exe");
    mxbtest::RunResult run = mxbtest::Run(host / "MXBToolsShortCut.exe", {});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
}

}  // namespace
