// Waiting for what another process does: the tests poll for the state they expect rather than
// sleep for a guessed time.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>

namespace mxbtest {

// Polls until condition() holds; false when it did not within timeoutMs.
bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 20000);

// One look at a child process that must end by the deadline: Ended once it has (status is its
// wait status). Past the deadline it is killed and reaped (Killed), and the test fails saying
// that what did not end within timeoutMs.
enum class ChildWait { Running, Ended, Killed };
ChildWait LookAtChild(pid_t pid, std::chrono::steady_clock::time_point deadline,
                      const std::string& what, int timeoutMs, int& status);

}  // namespace mxbtest
