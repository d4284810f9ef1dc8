// cmake --install: the programs, the device tool, the manual pages and the completion under the
// prefix, and what is installed works there: the device's program links point into it, the
// pages read with man, the completion completes the installed tool's windows and controls.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/DeviceTool.h"
#include "support/WaitFor.h"
#include "tools/ToolsTesting.h"

namespace {

namespace fs = std::filesystem;
using namespace mxbtest;

// Each test gets a device and a complete installation of its own, since GoogleTest makes a new
// fixture object for every test.
class Installed : public ::testing::Test {
  protected:
    Installed() : prefix_(device_.Folder().parent_path() / "prefix") {
        RunResult installed = mxbtest::Run(
            MXB_CMAKE, {"--install", MXB_BUILD_DIR, "--prefix", prefix_.string()}, 120000);
        // An ASSERT cannot be used in a constructor, as it returns from the function. After a
        // failed install the test body therefore still runs, and this first failure is the one to
        // read.
        EXPECT_EQ(installed.exitCode, 0) << installed.out << installed.err;
    }

    // Runs the tool from the prefix, not the one in the build folder, so a file the install left
    // out shows up here.
    RunResult Tool_(const std::vector<std::string>& args) {
        return mxbtest::Run(prefix_ / "bin" / "mxbdevice", args);
    }

    // Has to stay above prefix_: members are initialised in the order they are declared, and
    // prefix_ is worked out from the device's folder.
    TempDevice device_;
    fs::path prefix_;
};

TEST_F(Installed, TheProgramsRunFromThePrefix) {
    for (const char* tool : {"mxbdevice", "mxbtimeline"}) {
        RunResult version = mxbtest::Run(prefix_ / "bin" / tool, {"--version"});
        EXPECT_EQ(version.exitCode, 0) << version.err;
        EXPECT_EQ(version.out, std::string(tool) + " (MXBTools) " MXB_VERSION "\n");
    }
    // The installed tool links the device's program to the installed program.
    ASSERT_EQ(Tool_({"install"}).exitCode, 0);
    fs::path program = device_.Root() / "Program Files" / "MXBTools" / "MXBTools.exe";
    // read_symlink gives the target as it is stored, without resolving it, so the link itself has
    // to name the prefix.
    EXPECT_EQ(fs::read_symlink(program), prefix_ / "lib" / "mxbtools" / "MXBTools");
    RunResult set = Tool_({"start", "--wait", "MXBTools", "SetMode", "2"});
    ASSERT_EQ(set.exitCode, 0) << set.err;
    // Stops the started program even when a later ASSERT leaves the test early.
    StopOnExit watcher(StartedPid(set.out));
    EXPECT_EQ(StatusValue(Tool_({"status"}).out, "Current mode"), "2 \"Quiet\"");
    // The calendar module beside the program reads the calendar; the timeline draws.
    ASSERT_EQ(Tool_({"calendar", "import", TestData("ics/outlook12-allday-free.ics")}).exitCode, 0);
    fs::path picture = device_.Folder().parent_path() / "week.png";
    RunResult preview = Tool_({"preview", "--days", "1", "--picture", picture.string()});
    EXPECT_EQ(preview.exitCode, 0) << preview.err;
    EXPECT_TRUE(fs::is_regular_file(picture));
    Tool_({"send", "MXBWnd", "WM_CLOSE"});
}

TEST_F(Installed, TheManualPagesReadWithMan) {
    // Where man is missing the test is reported as skipped, not as failed.
    if (access("/usr/bin/man", X_OK) != 0)
        GTEST_SKIP() << "man is not installed (scripts/setup installs man-db)";
    // man breaks lines to the width it is given. A fixed width keeps the phrases below from being
    // split differently from one terminal to another.
    setenv("MANWIDTH", "100", 1);
    struct Case {
        const char* page;
        std::vector<std::string> shows;
    };
    const Case cases[] = {
        {"mxbdevice.1",
         {"mxbdevice - the emulated phone's own tool", "SYNOPSIS", "COMMAND DETAILS",
          "ui click WINDOW CONTROL", "--format tsv|json", "EXIT STATUS"}},
        {"mxbtimeline.1", {"mxbtimeline", "draws the modes of coming days", "--scale 1|2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        // -P cat prints the page without waiting in a pager, and -l reads the given file, so a
        // page installed on the system cannot be taken instead.
        RunResult shown = mxbtest::Run(
            "/usr/bin/man", {"-P", "cat", "-l", (prefix_ / "share/man/man1" / c.page).string()});
        EXPECT_EQ(shown.exitCode, 0) << shown.err;
        for (const std::string& text : c.shows)
            EXPECT_NE(shown.out.find(text), std::string::npos) << text << "\n" << shown.out;
    }
    unsetenv("MANWIDTH");
}

TEST_F(Installed, TheCompletionCompletesTheControlsOfAWindow) {
    ASSERT_EQ(Tool_({"install"}).exitCode, 0);
    RunResult started = Tool_({"start", "MXBTools", "Tools"});
    ASSERT_EQ(started.exitCode, 0) << started.err;
    StopOnExit program(StartedPid(started.out));
    // The window may appear only after start has returned, and completing before that would find
    // no controls.
    ASSERT_TRUE(WaitFor([] { return WindowOwner(L"MXBTools") != 0; })) << "no tools window";
    // Both the completion script and the folder of the tool it asks come from the prefix, so
    // nothing of the build folder is named here.
    std::vector<std::string> offered =
        Complete(prefix_ / "share/bash-completion/completions/mxbdevice", prefix_ / "bin",
                 {"ui", "click", "MXBTools", ""});
    EXPECT_NE(std::find(offered.begin(), offered.end(), "configure"), offered.end());
    EXPECT_NE(std::find(offered.begin(), offered.end(), "manage"), offered.end());
    Tool_({"send", "MXBTools", "WM_CLOSE"});
}

}  // namespace
