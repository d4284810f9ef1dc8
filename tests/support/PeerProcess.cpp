/*
 * Starts a program with its standard output on a pipe and splits what it writes into lines that
 * waits go through in order. ReadSome alone reads the pipe and adds finished lines to lines_; the
 * waits call it until they have what they need or their time is up. next_ is the first line no
 * wait has looked at, so a wait uses up the lines it passes over as well as the one it returns. An
 * out_ of -1 means the output is closed, and ended_ that the process is reaped and pid_ must not
 * be used again.
 */
#include "support/PeerProcess.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>

#include "support/TempDevice.h"

extern char** environ;

namespace mxbtest {

namespace {

// A passed deadline gives 0, not a negative number, which poll would take as waiting without
// limit. A rest below one millisecond is cut to 0 too.
int MsLeft(std::chrono::steady_clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

}  // namespace

PeerProcess::PeerProcess(const std::vector<std::string>& steps)
    : PeerProcess("mxb_test_window_peer", steps) {}

PeerProcess::PeerProcess(const std::string& programName, const std::vector<std::string>& steps) {
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copy made by dup2 does not carry the close-on-exec flag, so descriptor 1 is the one pipe
    // end that stays open in the peer.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    std::string program = BuiltProgram(programName).string();
    std::vector<std::string> words{program};
    words.insert(words.end(), steps.begin(), steps.end());
    // The pointers lead into the strings of words, which must not change from here until the spawn
    // is done.
    std::vector<char*> argv;
    for (auto& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    int rc = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // While this process held a write end, the read end would never report the end of the output.
    close(pipeFds[1]);
    if (rc != 0) {
        close(pipeFds[0]);
        throw std::runtime_error("cannot start " + program);
    }
    out_ = pipeFds[0];
    // ReadSome reads until the pipe is empty; on a blocking pipe its last read would hang.
    fcntl(out_, F_SETFL, O_NONBLOCK);
}

PeerProcess::~PeerProcess() {
    if (!ended_)
        Kill();
    if (out_ >= 0)
        close(out_);
}

// Gives false only once the output is closed; a timeout with nothing read gives true, so callers
// check their own deadline.
bool PeerProcess::ReadSome(int timeoutMs) {
    if (out_ < 0)
        return false;
    pollfd p{out_, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0)
        return true;
    char buf[4096];
    ssize_t n;
    bool open = true;
    while ((n = read(out_, buf, sizeof buf)) > 0)
        partial_.append(buf, static_cast<std::size_t>(n));
    if (n == 0)
        open = false;
    // After "ready\nwin" the line "ready" is stored and "win" stays in partial_ until its newline
    // arrives.
    std::size_t start = 0, end;
    while ((end = partial_.find('\n', start)) != std::string::npos) {
        lines_.push_back(partial_.substr(start, end - start));
        start = end + 1;
    }
    partial_.erase(0, start);
    if (!open) {
        close(out_);
        out_ = -1;
    }
    return open;
}

std::string PeerProcess::WaitFor(const std::string& prefix, int timeoutMs, bool serve) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        while (next_ < lines_.size()) {
            const std::string& line = lines_[next_++];
            if (line.compare(0, prefix.size(), prefix) == 0)
                return line;
        }
        int left = MsLeft(deadline);
        if (left == 0 || out_ < 0)
            break;
        if (serve) {
            MSG m;
            while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageW(&m);
            // Short waits of at most 5 ms bring the loop back to the message queue, so a peer that
            // sends to a window here is not kept waiting.
            ReadSome(std::min(left, 5));
        } else {
            ReadSome(left);
        }
    }
    ADD_FAILURE() << "the peer wrote no line starting with \"" << prefix << "\"; it wrote:\n"
                  << [&] {
                         std::string all;
                         for (const auto& l : lines_)
                             all += "  " + l + "\n";
                         return all;
                     }();
    return "";
}

// Lines that earlier waits have used up are searched first, as WaitFor would not look at them
// again. For the title "Main", the line "window Main 1A2B" gives the handle 0x1A2B.
HWND PeerProcess::Window(const std::string& title, int timeoutMs) {
    std::string prefix = "window " + title + " ";
    for (const auto& line : lines_)
        if (line.compare(0, prefix.size(), prefix) == 0)
            return reinterpret_cast<HWND>(std::strtoull(line.c_str() + prefix.size(), nullptr, 16));
    std::string line = WaitFor(prefix, timeoutMs);
    if (line.empty())
        return nullptr;
    return reinterpret_cast<HWND>(std::strtoull(line.c_str() + prefix.size(), nullptr, 16));
}

int PeerProcess::Wait(int timeoutMs) {
    if (ended_)
        return exitCode_;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // Its output is read to the end first, so Lines() holds everything it wrote.
    while (out_ >= 0 && MsLeft(deadline) > 0)
        ReadSome(MsLeft(deadline));
    int status = 0;
    // A process descriptor becomes readable when its process ends, which gives the wait a time
    // limit that waitpid does not have.
    int ended = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
    if (ended >= 0) {
        pollfd p{ended, POLLIN, 0};
        poll(&p, 1, MsLeft(deadline));
        close(ended);
    }
    if (waitpid(pid_, &status, WNOHANG) != pid_) {
        ADD_FAILURE() << "the peer did not end within " << timeoutMs << " ms";
        Kill();
        return -1;
    }
    ended_ = true;
    exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return exitCode_;
}

void PeerProcess::Kill() {
    if (ended_)
        return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    ended_ = true;
    exitCode_ = -1;
}

}  // namespace mxbtest
