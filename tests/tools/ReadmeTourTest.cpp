// The README's first tour of mxbdevice, run as it is written, line after line in one shell, on a
// fresh home folder: each line must work on what the lines before it left.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "support/TempDevice.h"

namespace {

namespace fs = std::filesystem;
using namespace mxbtest;

// The block of indented lines that follows the README's word that the test runs it.
std::string TourBlock() {
    std::istringstream readme(ReadHostFile(fs::path(MXB_SOURCE_DIR) / "README.md"));
    std::string line, block;
    bool said = false;
    while (std::getline(readme, line)) {
        if (!said) {
            said = line.find("the test `ReadmeTour` runs this block") != std::string::npos;
        } else if (line.rfind("    ", 0) == 0) {
            block += line.substr(4) + "\n";
        } else if (!block.empty()) {
            break;
        }
    }
    return block;
}

TEST(ReadmeTour, RunsAsWrittenOnAFreshHome) {
    std::string block = TourBlock();
    ASSERT_NE(block.find("mxbdevice init"), std::string::npos) << "no tour in the README";

    // The project's folder as the tour sees it: this build as build/, the tour's calendar.
    std::string pattern = (fs::temp_directory_path() / "mxbtest-tour-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path scratch = pattern;
    const fs::path home = scratch / "home";
    const fs::path project = scratch / "project";
    fs::create_directories(home);
    fs::create_directories(project);
    fs::create_symlink(MXB_BUILD_DIR, project / "build");
    fs::create_symlink(fs::path(MXB_SOURCE_DIR) / "docs", project / "docs");

    // A person's own session: no device chosen, no display; the shell stops at a failing line.
    RunResult run = mxbtest::Run(
        "/usr/bin/env",
        {"-u", "MXB_DEVICE", "-u", "XDG_DATA_HOME", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY",
         "HOME=" + home.string(), "/bin/bash", "-e", "-c", "cd \"$0\"\n" + block, project.string()},
        120000);
    EndProcessesOnDevice(home / "mxb-tour");
    EXPECT_EQ(run.exitCode, 0) << "the tour stopped:\n" << run.err << "\n" << run.out;
    EXPECT_EQ(run.err, "");
    for (const char* shown : {"Current mode                3 \"Normal\"",
                              "2026-12-21T07:30:05 \\Program Files\\MXBTools\\MXBTools.exe",
                              "3 Normal -> 2 Quiet", "\"Stand-up\"", "name=mode4 kind=button"})
        EXPECT_NE(run.out.find(shown), std::string::npos) << shown << "\n" << run.out;
    EXPECT_FALSE(fs::exists(home / ".local/share/mxbtools/device"))
        << "the tour used the default device";
    fs::remove_all(scratch);
}

}  // namespace
