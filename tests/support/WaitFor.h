// Waiting for what another process does: the tests poll for the state they expect rather than
// sleep for a guessed time.
#pragma once

#include <functional>

namespace mxbtest {

// Polls until condition() holds; false when it did not within timeoutMs.
bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 20000);

}  // namespace mxbtest
