// The process's event loop: watched descriptors, waking, and a second back end that takes the
// sources over, as the windows' Qt loop does.
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "platform/windows/EventLoop.h"
#include "platform/windows/Windows.h"
#include "support/LoopWatchdog.h"
#include "support/TempDevice.h"

namespace {

using mxbtest::TempDevice;

struct Pipe {
    int fds[2];
    Pipe() {
        if (pipe(fds) != 0)
            ADD_FAILURE() << "pipe";
    }
    ~Pipe() {
        platform::EventLoop().Unwatch(fds[0]);
        close(fds[0]);
        close(fds[1]);
    }
    void Write() { ASSERT_EQ(write(fds[1], "x", 1), 1); }
    void Drain() {
        char c;
        ASSERT_EQ(read(fds[0], &c, 1), 1);
    }
};

TEST(EventLoopTest, WatchedDescriptorsAreServedWhileTheQueueIsRead) {
    TempDevice device;
    Pipe p;
    int calls = 0;
    platform::EventLoop().WatchReadable(p.fds[0], [&] {
        p.Drain();
        ++calls;
        PostMessageW(nullptr, 0x401, 0, 0);  // a change notice, as the calendar posts one
    });
    p.Write();
    MSG m;
    ASSERT_EQ(GetMessageW(&m, nullptr, 0, 0), TRUE) << "the handler's message ends the wait";
    EXPECT_EQ(m.message, 0x401u);
    EXPECT_EQ(calls, 1);

    platform::EventLoop().Unwatch(p.fds[0]);
    p.Write();
    EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(calls, 1) << "not served once unwatched";
}

TEST(EventLoopTest, AHandlerMayUnwatchItselfAndOthers) {
    TempDevice device;
    Pipe a, b;
    std::vector<char> order;
    platform::EventLoop().WatchReadable(a.fds[0], [&] {
        a.Drain();
        order.push_back('a');
        platform::EventLoop().Unwatch(a.fds[0]);
        platform::EventLoop().Unwatch(b.fds[0]);
    });
    platform::EventLoop().WatchReadable(b.fds[0], [&] { order.push_back('b'); });
    a.Write();
    b.Write();
    platform::EventLoop().Pump(0);
    platform::EventLoop().Pump(0);
    EXPECT_EQ(order, std::vector<char>{'a'})
        << "b was ready in the same round, but unwatched first";
}

TEST(EventLoopTest, WakeEndsTheNextWaitAtOnce) {
    TempDevice device;
    // Without the wake the wait below would last for ever: no timer is set, and the one watched
    // descriptor is the watchdog's.
    mxbtest::LoopWatchdog watchdog;
    platform::EventLoop().Wake();
    platform::EventLoop().Pump(-1);
    EXPECT_FALSE(watchdog.Fired()) << "the wait lasted until the watchdog's bound, ten seconds";
}

// A back end with a loop of its own, as the windows' Qt loop is: it records what it is given,
// and its Run() serves the sources and the queue the way the interface asks.
class OwnLoop final : public platform::EventLoopImplementation {
  public:
    std::set<int> watched;
    int wakes = 0;
    std::vector<std::pair<int, std::function<void()>>> handlers;

    void WatchReadable(int fd, std::function<void()> onReadable) override {
        Unwatch(fd);
        watched.insert(fd);
        handlers.emplace_back(fd, std::move(onReadable));
    }
    void Unwatch(int fd) override {
        watched.erase(fd);
        std::erase_if(handlers, [&](const auto& h) { return h.first == fd; });
    }
    void Pump(int timeoutMs) override { Round(timeoutMs); }
    void Wake() override {
        ++wakes;
        serveSoon = true;
    }
    // The loop's own round: fds, then the queue when it was woken or a timer fell due.
    void Run(int rounds) {
        for (int i = 0; i < rounds; ++i) {
            Round(serveSoon ? 0 : platform::NextTimerDueMs());
            serveSoon = false;
            platform::ServeQueue();
        }
    }

  private:
    void Round(int timeoutMs) {
        std::vector<pollfd> fds;
        for (int fd : watched)
            fds.push_back({fd, POLLIN, 0});
        int due = platform::NextTimerDueMs();
        if (due >= 0 && (timeoutMs < 0 || due < timeoutMs))
            timeoutMs = due;
        if (poll(fds.data(), fds.size(), timeoutMs) <= 0)
            return;
        for (const auto& p : fds) {
            if (!p.revents)
                continue;
            for (auto& h : handlers)
                if (h.first == p.fd) {
                    auto f = h.second;
                    f();
                    break;
                }
        }
    }
    bool serveSoon = false;
};

std::vector<UINT> dispatched;
LRESULT Record(HWND, UINT message, WPARAM, LPARAM) {
    if (message >= WM_USER)
        dispatched.push_back(message);
    return 0;
}
int ticks = 0;
void Tick(HWND, UINT, UINT_PTR, DWORD) {
    ++ticks;
}

TEST(EventLoopTest, ANewBackEndTakesTheSourcesOverAndServesTheQueueFromItsOwnLoop) {
    TempDevice device;
    WNDCLASSW c{};
    c.lpfnWndProc = Record;
    c.lpszClassName = L"Record";
    RegisterClassW(&c);
    HWND window =
        CreateWindowExW(0, L"Record", L"Window", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(window);
    Pipe p;
    int served = 0;
    platform::EventLoop().WatchReadable(p.fds[0], [&] {
        p.Drain();
        ++served;
    });

    auto owned = std::make_unique<OwnLoop>();
    OwnLoop* loop = owned.get();
    platform::InstallEventLoop(std::move(owned));
    EXPECT_TRUE(loop->watched.count(p.fds[0])) << "the pipe moved over";
    EXPECT_GE(loop->watched.size(), 2u) << "and the endpoint that the window made";

    p.Write();
    loop->Run(1);
    EXPECT_EQ(served, 1);

    dispatched.clear();
    PostMessageW(window, 0x401, 0, 0);
    PostMessageW(window, 0x402, 0, 0);
    PostQuitMessage(0);
    EXPECT_GT(loop->wakes, 0);
    loop->Run(1);
    EXPECT_EQ(dispatched, (std::vector<UINT>{0x401, 0x402}));
    MSG m;
    ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT)) << "left for the loop that ends on it";

    ticks = 0;
    SetTimer(nullptr, 12, 10, Tick);
    while (ticks < 2)
        loop->Run(1);
    KillTimer(nullptr, 12);

    // Inside a GetMessageW the back end's serving gives way: the caller takes the message.
    platform::EventLoop().WatchReadable(p.fds[0], [&] {
        p.Drain();
        PostMessageW(window, 0x403, 0, 0);
        platform::ServeQueue();
    });
    dispatched.clear();
    p.Write();
    ASSERT_EQ(GetMessageW(&m, nullptr, 0, 0), TRUE);
    EXPECT_EQ(m.message, 0x403u);
    EXPECT_TRUE(dispatched.empty());

    platform::InstallEventLoop(platform::MakePollLoop());
}

}  // namespace
