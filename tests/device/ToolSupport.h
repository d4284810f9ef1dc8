// What the tests of mxbdevice share: running the tool, keeping one running in the background
// (window, run), waiting for a condition, and reading the status and the journal.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/storage/Journal.h"
#include "platform/windows/Windows.h"
#include "support/TempDevice.h"
#include "support/WaitFor.h"

extern char** environ;

namespace mxbtest {

inline RunResult Tool(const std::vector<std::string>& args) {
    return Run(BuiltProgram("mxbdevice"), args);
}

// An mxbdevice that runs until the test stops it, as a person stops it (SIGTERM).
class Background {
  public:
    // Its standard output goes to outputFile when one is given.
    explicit Background(const std::vector<std::string>& args,
                        const std::string& outputFile = "/dev/null") {
        std::vector<std::string> words{BuiltProgram("mxbdevice").string()};
        words.insert(words.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& w : words)
            argv.push_back(w.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        EXPECT_EQ(posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Background() {
        if (pid_ > 0)
            Stop();
    }
    Background(const Background&) = delete;
    Background& operator=(const Background&) = delete;

    long Pid() const { return pid_; }
    // Gives its exit code.
    int Stop() {
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

  private:
    pid_t pid_ = -1;
};

// Stops a program the test started detached, however the test ends: it may outlive the tool
// that started it (a watcher does), and must not outlive its device.
struct StopOnExit {
    long pid;
    explicit StopOnExit(long processId) : pid(processId) {}
    ~StopOnExit() {
        if (pid > 0)
            kill(static_cast<pid_t>(pid), SIGTERM);
    }
    StopOnExit(const StopOnExit&) = delete;
    StopOnExit& operator=(const StopOnExit&) = delete;
};

inline long WindowOwner(const std::wstring& title) {
    for (const auto& window : platform::ListWindows())
        if (window.title == title)
            return window.pid;
    return 0;
}

inline bool JournalHas(const std::string& operation, const std::string& arguments, long pid = 0) {
    for (const auto& line : platform::ReadJournal(0))
        if (line.operation == operation && line.arguments.find(arguments) != std::string::npos &&
            (pid == 0 || line.pid == pid))
            return true;
    return false;
}

// The value of one line of `mxbdevice status` ("Watcher   process 12" gives "process 12").
inline std::string StatusValue(const std::string& status, const std::string& label) {
    std::istringstream lines(status);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(label + "  ", 0) != 0)
            continue;
        auto value = line.find_first_not_of(' ', label.size());
        return value == std::string::npos ? "" : line.substr(value);
    }
    return "<no line " + label + ">";
}

}  // namespace mxbtest
