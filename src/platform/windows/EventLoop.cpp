#include "platform/windows/EventLoop.h"

#include <poll.h>

#include <cerrno>
#include <map>
#include <vector>

namespace platform {

namespace {

// The loop of runs without windows. It needs no descriptor of its own to be woken: the process
// has one thread, so Wake() is only ever called between two polls (from a handler, a window
// procedure or the code that then calls Pump), and a flag that makes the next poll not wait is
// all it takes.
class PollLoop final : public EventLoopImplementation {
  public:
    void WatchReadable(int fd, std::function<void()> onReadable) override {
        watched_[fd] = std::move(onReadable);
    }
    void Unwatch(int fd) override { watched_.erase(fd); }
    void Wake() override { woken_ = true; }

    void Pump(int timeoutMs) override {
        int timeout = woken_ ? 0 : timeoutMs;
        woken_ = false;
        int due = NextTimerDueMs();
        if (due >= 0 && (timeout < 0 || due < timeout))
            timeout = due;
        std::vector<pollfd> fds;
        fds.reserve(watched_.size());
        for (const auto& entry : watched_)
            fds.push_back({entry.first, POLLIN, 0});
        int ready = poll(fds.data(), fds.size(), timeout);
        if (ready <= 0)
            return;
        for (const pollfd& p : fds) {
            if (!p.revents)
                continue;
            auto it = watched_.find(p.fd);
            if (it == watched_.end())
                continue;  // unwatched by an earlier handler of this round
            if (p.revents & POLLNVAL) {
                // Closed without being unwatched: it would be reported ready on every round.
                watched_.erase(it);
                continue;
            }
            std::function<void()> handler = it->second;  // the handler may unwatch itself
            handler();
        }
    }

  private:
    std::map<int, std::function<void()>> watched_;
    bool woken_ = false;
};

class LoopFront final : public EventLoopImplementation {
  public:
    void WatchReadable(int fd, std::function<void()> onReadable) override {
        sources_[fd] = onReadable;
        impl_->WatchReadable(fd, std::move(onReadable));
    }

    void Unwatch(int fd) override {
        sources_.erase(fd);
        impl_->Unwatch(fd);
    }

    void Pump(int timeoutMs) override {
        // The back end may be replaced by a handler of this very round (the windows' toolkit comes
        // up from a window procedure); it must outlive its own Pump.
        ++pumping_;
        EventLoopImplementation* impl = impl_.get();
        impl->Pump(timeoutMs);
        if (--pumping_ == 0)
            retired_.clear();
    }

    void Wake() override { impl_->Wake(); }

    void Install(std::unique_ptr<EventLoopImplementation> next) {
        if (!next)
            return;
        for (const auto& source : sources_)
            impl_->Unwatch(source.first);
        retired_.push_back(std::move(impl_));
        impl_ = std::move(next);
        for (const auto& source : sources_)
            impl_->WatchReadable(source.first, source.second);
        impl_->Wake();
        if (pumping_ == 0)
            retired_.clear();
    }

  private:
    std::unique_ptr<EventLoopImplementation> impl_ = std::make_unique<PollLoop>();
    std::vector<std::unique_ptr<EventLoopImplementation>> retired_;
    std::map<int, std::function<void()>> sources_;
    int pumping_ = 0;
};

LoopFront& Front() {
    static LoopFront front;
    return front;
}

}  // namespace

EventLoopImplementation& EventLoop() {
    return Front();
}

std::unique_ptr<EventLoopImplementation> MakePollLoop() {
    return std::make_unique<PollLoop>();
}

void InstallEventLoop(std::unique_ptr<EventLoopImplementation> implementation) {
    Front().Install(std::move(implementation));
}

}  // namespace platform
