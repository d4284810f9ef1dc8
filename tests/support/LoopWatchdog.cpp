/*
 * Times the bound on a thread of its own, which only writes to the pipe; the quit message is left
 * to the watch callback, since PostQuitMessage acts on the thread that calls it. stopping_ is
 * shared with the timer thread, so mutex_ guards it.
 */
#include "support/LoopWatchdog.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/windows/EventLoop.h"
#include "platform/windows/Windows.h"

namespace mxbtest {

LoopWatchdog::LoopWatchdog(std::chrono::milliseconds bound) {
    if (pipe(fds_) != 0) {
        ADD_FAILURE() << "the watchdog has no pipe";
        return;
    }
    platform::EventLoop().WatchReadable(fds_[0], [this] {
        char byte;
        if (read(fds_[0], &byte, 1) == 1 && !fired_) {
            fired_ = true;
            PostQuitMessage(kQuitCode);
        }
    });
    thread_ = std::thread([this, bound] {
        std::unique_lock lock(mutex_);
        if (!stop_.wait_for(lock, bound, [this] { return stopping_; }) &&
            write(fds_[1], "!", 1) != 1)
            ADD_FAILURE() << "the watchdog could not end the wait";
    });
}

LoopWatchdog::~LoopWatchdog() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    stop_.notify_one();
    // The thread must be over before the pipe is closed, as it may still write to fds_[1].
    if (thread_.joinable())
        thread_.join();
    if (fds_[0] >= 0) {
        platform::EventLoop().Unwatch(fds_[0]);
        close(fds_[0]);
        close(fds_[1]);
    }
}

}  // namespace mxbtest
