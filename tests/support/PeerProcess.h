// A running test peer (mxb_test_window_peer, see tests/support/peer/WindowPeer.cpp, or another
// program of tests/support/peer/) on the test's device, whose output lines the test follows
// while it runs.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "platform/windows/Windows.h"

namespace mxbtest {

class PeerProcess {
  public:
    explicit PeerProcess(const std::vector<std::string>& steps);
    // Another peer program in build/bin, with its arguments.
    PeerProcess(const std::string& program, const std::vector<std::string>& arguments);
    ~PeerProcess();  // kills the peer if it still runs
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    pid_t Pid() const { return pid_; }
    // Waits for the next line (after those already taken by earlier waits) that starts with
    // prefix and gives it; "" with a test failure after timeoutMs. With serve set, this
    // process's own messages are served meanwhile (for peers that send to the test's windows).
    std::string WaitFor(const std::string& prefix, int timeoutMs = 10000, bool serve = false);
    // The handle the peer reported for its window of this title (waits for the line).
    HWND Window(const std::string& title, int timeoutMs = 10000);
    // Every line so far, and those still to come until the peer ends.
    const std::vector<std::string>& Lines() const { return lines_; }
    // Waits for the end; the exit code, -1 when it was killed or did not end in time.
    int Wait(int timeoutMs = 10000);
    void Kill();

  private:
    bool ReadSome(int timeoutMs);

    pid_t pid_ = -1;
    int out_ = -1;
    std::string partial_;
    std::vector<std::string> lines_;
    std::size_t next_ = 0;
    bool ended_ = false;
    int exitCode_ = -1;
};

}  // namespace mxbtest
