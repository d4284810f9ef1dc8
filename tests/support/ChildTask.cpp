/*
 * Starts the running test binary again with one extra environment variable, and in that child
 * turns the variable into a function call made during static initialization. StartChild builds the
 * arrays for the spawn and returns a pid. In the child, RegisterChildTask runs the function whose
 * name matches and exits with its result. WaitChild then polls the pid and hands that result back
 * to the test.
 */
#include "support/ChildTask.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "support/WaitFor.h"

extern char** environ;

namespace mxbtest {

namespace {

// argv[1..] of this process, read where it is kept: tasks run before main has its argv.
std::vector<std::string> OwnArguments() {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> words;
    std::size_t start = 0;
    while (start < all.size()) {
        std::size_t end = all.find('\0', start);
        // Arguments end in NUL, and a last one without it runs to the end of the text. Empty
        // arguments survive: "prog\0a\0\0" gives "prog", "a" and "".
        if (end == std::string::npos)
            end = all.size();
        words.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    if (!words.empty())
        words.erase(words.begin());
    return words;
}

}  // namespace

bool RegisterChildTask(const char* name, ChildTaskFunction task) {
    const char* wanted = std::getenv(kChildTaskVariable);
    if (wanted && std::strcmp(wanted, name) == 0) {
        // A grandchild started by this task must not run it again.
        unsetenv(kChildTaskVariable);
        // Exiting here, before main, is what keeps the child from running the tests.
        std::exit(task(OwnArguments()));
    }
    return true;
}

std::string SelfProgram() {
    return std::filesystem::read_symlink("/proc/self/exe").string();
}

pid_t StartChild(const std::string& task, const std::vector<std::string>& args,
                 const std::vector<std::string>& environment) {
    std::vector<std::string> words{SelfProgram()};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // These pointers lead into the strings of words, which must not grow or change until the spawn
    // is done.
    for (auto& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        env.emplace_back(*e);
    for (const auto& extra : environment)
        env.push_back(extra);
    env.push_back(std::string(kChildTaskVariable) + "=" + task);
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, words[0].c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) {
        ADD_FAILURE() << "cannot start the child for " << task;
        return -1;
    }
    return pid;
}

int WaitChild(pid_t pid, int timeoutMs) {
    // StartChild has already reported the failure behind a -1, so none is added here.
    if (pid <= 0)
        return -1;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int status = 0;
    for (;;) {
        ChildWait wait =
            LookAtChild(pid, deadline, "child " + std::to_string(pid), timeoutMs, status);
        if (wait == ChildWait::Killed)
            return -1;
        if (wait == ChildWait::Ended)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The status holds an exit code only after a normal exit; a death by signal is reported
    // instead.
    if (!WIFEXITED(status)) {
        ADD_FAILURE() << "child " << pid << " died of signal " << WTERMSIG(status);
        return -1;
    }
    return WEXITSTATUS(status);
}

}  // namespace mxbtest
