/*
 * Bounds waits by time: WaitFor polls a condition itself, while LookAtChild takes a single look,
 * so that its caller can do other work between looks.
 */
#include "support/WaitFor.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <thread>

namespace mxbtest {

bool WaitFor(const std::function<bool()>& condition, int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // The condition comes before the clock, so one that already holds succeeds even with a timeout
    // of 0.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

ChildWait LookAtChild(pid_t pid, std::chrono::steady_clock::time_point deadline,
                      const std::string& what, int timeoutMs, int& status) {
    if (waitpid(pid, &status, WNOHANG) == pid)
        return ChildWait::Ended;
    if (std::chrono::steady_clock::now() <= deadline)
        return ChildWait::Running;
    kill(pid, SIGKILL);
    // This wait may block, since SIGKILL cannot be caught; it reaps the child and fills status.
    waitpid(pid, &status, 0);
    ADD_FAILURE() << what << " did not end within " << timeoutMs << " ms";
    return ChildWait::Killed;
}

}  // namespace mxbtest
