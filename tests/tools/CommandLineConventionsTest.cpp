// What every command-line tool of the project does as Linux users expect: --version tells the
// project's one version, --help is on standard output and does nothing else, a wrong command line
// exits 2 with the tool's name before the reason, and a refusal 1.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/TempDevice.h"

namespace {

namespace fs = std::filesystem;
using mxbtest::RunResult;

// One row of the table all the tests below go through. An empty wrong or refused leaves the tool
// out of that test, while --version and --help are asked of every tool.
struct Tool {
    std::string name;  // as it calls itself
    fs::path program;
    // True for a script, which RunTool hands to bash. A built program is run directly.
    bool script;
    // Wrong command lines; none for a tool that takes any words.
    std::vector<std::vector<std::string>> wrong;
    // A command line that is right but asks for what is not there.
    std::vector<std::string> refused;
};

// A script's path becomes bash's first word and the arguments follow, so scripts/setup with
// --version runs as /bin/bash .../scripts/setup --version. The script's own first line and its
// executable bit play no part in that.
RunResult RunTool(const Tool& tool, const std::vector<std::string>& args) {
    if (!tool.script)
        return mxbtest::Run(tool.program, args);
    std::vector<std::string> words{tool.program.string()};
    words.insert(words.end(), args.begin(), args.end());
    return mxbtest::Run("/bin/bash", words);
}

std::vector<Tool> Tools() {
    const fs::path source = MXB_SOURCE_DIR;
    // ARefusalExitsOneWithTheToolsName looks for this same path in the error, so the two have to
    // be changed together.
    const std::string nowhere = "/nonexistent/mxbtest";
    // In wrong, each inner list is one command line: {{"--scale", "3"}} is a single one of two
    // words, {{"--colour"}, {"--device"}} are two, the second without the value its option needs.
    return {
        {"mxbdevice",
         mxbtest::BuiltProgram("mxbdevice"),
         false,
         {{"--colour"}, {"--device"}},
         {"--device", nowhere, "status"}},
        {"mxbtimeline", mxbtest::BuiltProgram("mxbtimeline"), false, {{"--scale", "3"}}, {}},
        {"scripts/setup", source / "scripts/setup", true, {{"--fast"}}, {}},
        {"scripts/run", source / "scripts/run", true, {}, {}},  // its words are the program's
        {"scripts/test", source / "scripts/test", true, {{"--quick"}}, {}},
        {"scripts/check-format", source / "scripts/check-format", true, {{"src"}}, {}},
        {"scripts/check-layers", source / "scripts/check-layers", true, {{"src"}}, {}},
        {"scripts/fuzz", source / "scripts/fuzz", true, {{"NoSuchFuzz", "10"}}, {}},
        {"scripts/manpage",
         source / "scripts/manpage",
         true,
         {{"one", "two", "three"}, {"--section", "1"}},
         {nowhere}},
        {"bench/run-all",
         source / "bench/run-all",
         true,
         {{"build", "more"}, {"--quick"}},
         {nowhere}},
        {".ci/run", source / ".ci/run", true, {{"--fast"}}, {}},
    };
}

// Guards the table itself: a new script that is not entered would otherwise go untested by the
// tests below. Only the scripts folder is searched, so a tool kept elsewhere has to be added by
// hand.
TEST(CommandLineConventions, EveryScriptOfTheTreeIsAmongTheTools) {
    std::vector<std::string> names;
    for (const Tool& tool : Tools())
        names.push_back(tool.name);
    for (const auto& entry : fs::directory_iterator(fs::path(MXB_SOURCE_DIR) / "scripts")) {
        // Folders and files their owner may not execute are passed over, so a file that is only
        // read by others needs no row.
        bool runnable = entry.is_regular_file() &&
                        (entry.status().permissions() & fs::perms::owner_exec) != fs::perms::none;
        if (!runnable)
            continue;
        EXPECT_NE(
            std::find(names.begin(), names.end(), "scripts/" + entry.path().filename().string()),
            names.end())
            << entry.path() << " is not in the table of tools";
    }
}

TEST(CommandLineConventions, EveryToolTellsTheProjectsVersion) {
    for (const Tool& tool : Tools()) {
        SCOPED_TRACE(tool.name);
        RunResult run = RunTool(tool, {"--version"});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        // The neighbouring literals and MXB_VERSION are joined by the compiler, and the whole
        // output is compared. scripts/run has to answer this itself too, although its other words
        // go to the program.
        EXPECT_EQ(run.out, tool.name + " (MXBTools) " MXB_VERSION "\n");
        EXPECT_EQ(run.err, "");
    }
}

TEST(CommandLineConventions, HelpIsOnStandardOutputAndDoesNothingElse) {
    // Where a script would build, or a tool make a device, there is nothing yet; --help must
    // leave it so.
    fs::path scratch = fs::temp_directory_path() / ("mxbtest-help-" + std::to_string(getpid()));
    // An earlier run that was cut short may have left a folder under the same number, and its
    // contents would fail the check for emptiness.
    fs::remove_all(scratch);
    fs::create_directories(scratch);
    // These are set in the test's own process and inherited by every tool it runs. They are
    // removed after the loop, so later tests are not pointed into a deleted folder.
    setenv("MXB_BUILD_DIR", (scratch / "build").c_str(), 1);
    setenv("MXB_FUZZ_BUILD_DIR", (scratch / "build-fuzz").c_str(), 1);
    setenv("MXB_DEVICE", (scratch / "device").c_str(), 1);
    for (const Tool& tool : Tools()) {
        for (const char* help : {"--help", "-h"}) {
            SCOPED_TRACE(tool.name + " " + help);
            RunResult run = RunTool(tool, {help});
            EXPECT_EQ(run.exitCode, 0) << run.err;
            EXPECT_NE(run.out.find("Usage: " + tool.name), std::string::npos) << run.out;
            EXPECT_EQ(run.err, "");
            // Checked after every single run, so the first failure names the tool that made
            // something. The folder is not emptied in between, so the runs after it fail as well.
            EXPECT_TRUE(fs::is_empty(scratch)) << "it did more than tell";
        }
    }
    unsetenv("MXB_BUILD_DIR");
    unsetenv("MXB_FUZZ_BUILD_DIR");
    unsetenv("MXB_DEVICE");
    fs::remove_all(scratch);
}

TEST(CommandLineConventions, AWrongCommandLineExitsTwoWithTheToolsName) {
    for (const Tool& tool : Tools()) {
        for (const std::vector<std::string>& wrong : tool.wrong) {
            SCOPED_TRACE(tool.name + " " + wrong.front());
            RunResult run = RunTool(tool, wrong);
            EXPECT_EQ(run.exitCode, 2) << run.err;
            // The name has to be the very start of the error, since rfind at position 0 looks
            // nowhere else. For a script that includes its folder, as in "scripts/setup: ".
            EXPECT_EQ(run.err.rfind(tool.name + ": ", 0), 0u) << run.err;
            EXPECT_NE(run.err.find(tool.name + " --help"), std::string::npos) << run.err;
            // The complaint belongs on standard error alone, so a pipe reading the tool's output
            // gets nothing from a wrong call.
            EXPECT_EQ(run.out, "");
        }
    }
}

TEST(CommandLineConventions, ARefusalExitsOneWithTheToolsName) {
    for (const Tool& tool : Tools()) {
        if (tool.refused.empty())
            continue;
        SCOPED_TRACE(tool.name);
        RunResult run = RunTool(tool, tool.refused);
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_EQ(run.err.rfind(tool.name + ": ", 0), 0u) << run.err;
        // The error has to name what was not found, not just say that something was missing.
        EXPECT_NE(run.err.find("/nonexistent/mxbtest"), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
}

}  // namespace
