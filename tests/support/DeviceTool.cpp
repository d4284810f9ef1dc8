/*
 * Runs mxbdevice to its end through Run, or in the background through posix_spawn, and picks pids
 * and values out of printed text and the window list. In Background, a positive pid_ means a child
 * still to be stopped: the constructor sets it, and Stop signals the child, reaps it and clears
 * the field. The destructor calls Stop only when the test has not.
 */
#include "support/DeviceTool.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <sstream>

#include "platform/windows/Windows.h"

extern char** environ;

namespace mxbtest {

RunResult Tool(const std::vector<std::string>& args) {
    return Run(BuiltProgram("mxbdevice"), args);
}

void ExpectTurnedDown(std::span<const TurnedDown> cases) {
    for (const TurnedDown& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = Tool(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
}

Background::Background(const std::vector<std::string>& args, const std::string& outputFile) {
    std::vector<std::string> words{BuiltProgram("mxbdevice").string()};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Only the child's standard output is redirected; its standard error stays the test's.
    posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    EXPECT_EQ(posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
}

Background::~Background() {
    if (pid_ > 0)
        Stop();
}

int Background::Stop() {
    kill(pid_, SIGTERM);
    int status = 0;
    // Waits without a time limit, so a program that ignores SIGTERM holds the test here.
    waitpid(pid_, &status, 0);
    // Keeps the destructor from signalling a pid that the system may have given to another
    // process.
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

StopOnExit::~StopOnExit() {
    if (pid > 0)
        kill(static_cast<pid_t>(pid), SIGTERM);
}

long StartedPid(const std::string& out) {
    auto at = out.find("as process ");
    // The 11 is the length of "as process "; stol stops at the first character after the digits.
    return at == std::string::npos ? 0 : std::stol(out.substr(at + 11));
}

long WindowOwner(const std::wstring& title) {
    for (const auto& window : platform::ListWindows())
        if (window.title == title)
            return window.pid;
    return 0;
}

std::string StatusValue(const std::string& status, const std::string& label) {
    std::istringstream lines(status);
    for (std::string line; std::getline(lines, line);) {
        // Two spaces must follow the label, so "Watch" does not match a "Watcher" line.
        if (line.rfind(label + "  ", 0) != 0)
            continue;
        auto value = line.find_first_not_of(' ', label.size());
        return value == std::string::npos ? "" : line.substr(value);
    }
    // Differs from the empty text of a label without a value, so a failed comparison shows which
    // it was.
    return "<no line " + label + ">";
}

}  // namespace mxbtest
