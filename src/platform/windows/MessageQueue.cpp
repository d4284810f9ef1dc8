// The thread's message queue and its timers. The process has one thread, so "the thread's"
// and "the process's" are the same here.
#include <chrono>
#include <deque>
#include <limits>
#include <vector>

#include "platform/base/Time.h"
#include "platform/windows/EventLoop.h"
#include "platform/windows/WindowsInternal.h"

namespace platform {

namespace {

// Timers run on the monotonic clock: the device clock can be set while they run.
std::int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

struct Timer {
    HWND window;
    UINT_PTR id;
    UINT elapse;
    TIMERPROC procedure;
    std::int64_t due;
    bool queued;  // its WM_TIMER waits in the queue: no second one until that is taken
};

struct Queue {
    std::deque<MSG> posted;
    bool quit = false;
    int quitCode = 0;
    std::vector<Timer> timers;
    // Thread timers that ask for no identifier get one from a range that requested ones
    // rarely use.
    UINT_PTR nextThreadTimerId = 0x10000;
    int retrieving = 0;  // GetMessageW/PeekMessageW calls in progress
};

Queue& TheQueue() {
    static Queue queue;
    return queue;
}

// Every entry point looks at the device first, so a process that moved to another device
// finds an empty queue there.
Queue& Q() {
    detail::WindowDevice();
    return TheQueue();
}

const HWND kThreadOnly = reinterpret_cast<HWND>(static_cast<std::intptr_t>(-1));

bool MatchesWindow(HWND filter, HWND target) {
    if (!filter)
        return true;
    if (filter == kThreadOnly)
        return target == nullptr;
    return filter == target;
}

bool InRange(UINT min, UINT max, UINT message) {
    return (min == 0 && max == 0) || (message >= min && message <= max);
}

// Takes the next message in the order a message loop sees them: posted messages first, then
// WM_QUIT (which ignores the message range, though not a window filter), then due timers,
// earliest first.
bool Take(MSG* out, HWND window, UINT min, UINT max, bool remove, bool withQuit) {
    Queue& q = TheQueue();
    for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
        if (!MatchesWindow(window, it->hwnd) || !InRange(min, max, it->message))
            continue;
        *out = *it;
        if (remove)
            q.posted.erase(it);
        return true;
    }
    if (withQuit && q.quit && (!window || window == kThreadOnly)) {
        *out = detail::MakeMessage(nullptr, WM_QUIT, static_cast<WPARAM>(q.quitCode), 0);
        if (remove)
            q.quit = false;
        return true;
    }
    if (!InRange(min, max, WM_TIMER))
        return false;
    Timer* first = nullptr;
    for (Timer& t : q.timers)
        if (t.queued && MatchesWindow(window, t.window) && (!first || t.due < first->due))
            first = &t;
    if (!first)
        return false;
    *out = detail::MakeMessage(first->window, WM_TIMER, first->id,
                               reinterpret_cast<LPARAM>(first->procedure));
    if (remove)
        first->queued = false;
    return true;
}

class Retrieving {
  public:
    Retrieving() { ++TheQueue().retrieving; }
    ~Retrieving() { --TheQueue().retrieving; }
};

}  // namespace

int NextTimerDueMs() {
    Queue& q = TheQueue();
    std::int64_t now = NowMs();
    std::int64_t best = -1;
    for (const Timer& t : q.timers) {
        if (t.queued)
            continue;
        std::int64_t wait = t.due > now ? t.due - now : 0;
        if (best < 0 || wait < best)
            best = wait;
    }
    return best < 0
               ? -1
               : static_cast<int>(std::min<std::int64_t>(best, std::numeric_limits<int>::max()));
}

void QueueDueTimers() {
    Queue& q = TheQueue();
    std::int64_t now = NowMs();
    for (Timer& t : q.timers) {
        if (t.queued || t.due > now)
            continue;
        t.queued = true;
        // The next period counts from when this one fell due; a timer that fell far behind
        // (nobody dispatched) starts afresh instead of firing in a burst.
        t.due += t.elapse;
        if (t.due <= now)
            t.due = now + t.elapse;
    }
}

void ServeQueue() {
    Queue& q = Q();
    if (q.retrieving > 0)
        return;
    QueueDueTimers();
    std::size_t count = q.posted.size();
    for (const Timer& t : q.timers)
        count += t.queued ? 1 : 0;
    // Only what was there when it was called: a message that posts itself again must not keep
    // the toolkit's loop from its own work.
    while (count-- > 0) {
        MSG m;
        if (!Take(&m, nullptr, 0, 0, true, false))
            break;
        DispatchMessageW(&m);
    }
}

namespace detail {

MSG MakeMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG m{};
    m.hwnd = window;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = GetTickCount();
    return m;
}

void QueuePosted(const MSG& message) {
    TheQueue().posted.push_back(message);
    EventLoop().Wake();
}

void DropQueuedFor(HWND window) {
    Queue& q = TheQueue();
    std::erase_if(q.posted, [&](const MSG& m) { return m.hwnd == window; });
    std::erase_if(q.timers, [&](const Timer& t) { return t.window == window; });
}

void ResetQueue() {
    Queue& q = TheQueue();
    int retrieving = q.retrieving;
    q = Queue();
    q.retrieving = retrieving;
}

TIMERPROC TimerProcedure(HWND window, UINT_PTR id) {
    for (const Timer& t : TheQueue().timers)
        if (t.window == window && t.id == id)
            return t.procedure;
    return nullptr;
}

}  // namespace detail

}  // namespace platform

using platform::detail::IsOwnWindow;

BOOL GetMessageW(MSG* message, HWND window, UINT min, UINT max) {
    platform::Q();
    if (!message || (window && window != platform::kThreadOnly && !IsOwnWindow(window))) {
        SetLastError(message ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_PARAMETER);
        return -1;
    }
    platform::Retrieving scope;
    for (;;) {
        platform::QueueDueTimers();
        if (platform::Take(message, window, min, max, true, true))
            return message->message == WM_QUIT ? FALSE : TRUE;
        platform::EventLoop().Pump(platform::NextTimerDueMs());
    }
}

BOOL PeekMessageW(MSG* message, HWND window, UINT min, UINT max, UINT remove) {
    platform::Q();
    if (!message) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    platform::Retrieving scope;
    // Messages sent from other processes are served first, as the platform does in every
    // look at the queue; posted ones that arrived are queued by it.
    platform::EventLoop().Pump(0);
    platform::QueueDueTimers();
    return platform::Take(message, window, min, max, (remove & PM_REMOVE) != 0, true) ? TRUE
                                                                                      : FALSE;
}

void PostQuitMessage(int exitCode) {
    auto& q = platform::Q();
    q.quit = true;
    q.quitCode = exitCode;
    platform::EventLoop().Wake();
}

// No keyboard reaches the device's windows through the queue, so there is nothing to translate.
BOOL TranslateMessage(const MSG*) {
    return FALSE;
}

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC procedure) {
    auto& q = platform::Q();
    if (window && !IsOwnWindow(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (!window && id == 0)
        id = q.nextThreadTimerId++;
    // The platform's own bounds: shorter periods would only spin the loop.
    elapse = std::max<UINT>(elapse, 10);
    elapse = std::min<UINT>(elapse, 0x7FFFFFFF);
    std::int64_t due = platform::NowMs() + elapse;
    bool replaced = false;
    for (auto& t : q.timers) {
        if (t.window != window || t.id != id)
            continue;
        t = {window, id, elapse, procedure, due, false};
        replaced = true;
    }
    if (!replaced)
        q.timers.push_back({window, id, elapse, procedure, due, false});
    platform::EventLoop().Wake();
    // A window timer with identifier 0 is a real timer, but 0 would read as failure.
    return id ? id : 1;
}

BOOL KillTimer(HWND window, UINT_PTR id) {
    auto& q = platform::Q();
    auto before = q.timers.size();
    std::erase_if(q.timers,
                  [&](const platform::Timer& t) { return t.window == window && t.id == id; });
    if (q.timers.size() == before) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    platform::EventLoop().Wake();
    return TRUE;
}
