// A bound on a wait of this thread's message loop that nothing else would end: a GetMessageW
// for a timer that never fires, a Pump(-1) for a wake that never comes. Unless the watchdog is
// gone first, once the bound has passed a byte on a pipe that the event loop watches makes the
// loop post WM_QUIT, so the wait returns and the test fails on what it got instead of hanging.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace mxbtest {

class LoopWatchdog {
  public:
    explicit LoopWatchdog(std::chrono::milliseconds bound = std::chrono::seconds(10));
    ~LoopWatchdog();
    LoopWatchdog(const LoopWatchdog&) = delete;
    LoopWatchdog& operator=(const LoopWatchdog&) = delete;

    // Whether the bound passed and the watchdog ended a wait.
    bool Fired() const { return fired_; }
    // The exit code of the WM_QUIT it posts.
    static constexpr int kQuitCode = 0x5D06;

  private:
    int fds_[2] = {-1, -1};
    bool fired_ = false;
    std::mutex mutex_;
    std::condition_variable stop_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace mxbtest
