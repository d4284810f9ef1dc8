/*
 * Checks the condition before the clock, so one that already holds succeeds even with a timeout of
 * 0, and sleeps 5 ms between checks.
 */
#include "support/WaitFor.h"

#include <chrono>
#include <thread>

namespace mxbtest {

bool WaitFor(const std::function<bool()>& condition, int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace mxbtest
