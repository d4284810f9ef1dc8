// The process's event loop, behind one interface with two back ends: the platform's own poll
// loop for runs without windows, and the windows' (Qt's), which serves the same sources from
// inside its toolkit's loop, so a process in a modal window still answers other processes.
//
// Sources: readable file descriptors (the endpoint and its connections, change notices), the
// platform's timers (SetTimer) and the thread's queue of posted messages.
//
// Who runs what. EventLoop() is the front that every user of the loop calls; it keeps the list
// of watched descriptors itself and hands each to the back end in place, so when
// InstallEventLoop replaces the back end the sources move over without their owners noticing.
// The platform calls Pump() from GetMessageW and PeekMessageW (and the endpoint's own waits do
// not go through the back end at all). A back end whose own loop is the process's loop for a
// while (a toolkit's modal dialog, where no GetMessageW runs) must in that loop also serve what
// GetMessageW would have served: due timers and posted messages, by calling ServeQueue().
//
// What a back end must do:
//   WatchReadable(fd, h)  call h on the loop's thread whenever fd is readable (or at its end,
//                         hang-up or error), until Unwatch(fd); a second call for the same fd
//                         replaces h. h reads what is there without blocking, and may itself
//                         call WatchReadable, Unwatch, Wake or Pump (nested).
//   Unwatch(fd)           stop at once: h is not called for fd again, even for readiness that
//                         was already seen in the current round.
//   Pump(timeoutMs)       one round: wait until a watched fd is ready, Wake() was called, or
//                         timeoutMs passed (-1: no limit, 0: do not wait), but never past
//                         NextTimerDueMs() when that is not -1; run the handlers of the ready
//                         fds; return. Pump must not call ServeQueue(): its caller is taking
//                         messages off the queue itself. A Wake() before or during the round
//                         makes this or the next round return without waiting.
//   Wake()                the queue got a message or a timer was set or killed. Called on the
//                         loop's thread, often from inside a handler or a window procedure. A
//                         back end whose own loop runs must, from that loop and not from inside
//                         Wake(), call ServeQueue() soon after (a zero-delay timer or a queued
//                         call), and re-arm its timer source for the new NextTimerDueMs().
//   timers                a back end whose own loop runs keeps one timer source armed for
//                         NextTimerDueMs() (none when it gives -1) and calls ServeQueue() when
//                         it expires; after every ServeQueue() it arms it again.
// ServeQueue() does nothing while a GetMessageW or PeekMessageW is in progress further up the
// stack, so a back end need not know who is pumping it. Everything runs on the one thread of
// the process: no back end may call any of these from another thread.
#pragma once

#include <functional>
#include <memory>

namespace platform {

class EventLoopImplementation {
  public:
    virtual ~EventLoopImplementation() = default;
    virtual void WatchReadable(int fd, std::function<void()> onReadable) = 0;
    virtual void Unwatch(int fd) = 0;
    // Serves the sources once (see above for the exact duties).
    virtual void Pump(int timeoutMs) = 0;
    // Something was queued or a timer changed: a loop that sleeps must look again. May be
    // called from a handler.
    virtual void Wake() = 0;
};

// The front of the process's loop (see above). The poll back end is used until the windows'
// toolkit installs its own.
EventLoopImplementation& EventLoop();
// Replaces the back end (the windows' toolkit does, when it comes up). The sources that the old one
// watched move over; the old back end is destroyed once no Pump of it is running any more.
void InstallEventLoop(std::unique_ptr<EventLoopImplementation> implementation);
// The platform's own back end (poll(2) on the watched descriptors), e.g. to go back to it.
std::unique_ptr<EventLoopImplementation> MakePollLoop();

// Milliseconds until the earliest timer is due, or -1 when none is set.
int NextTimerDueMs();
// Queues WM_TIMER for the timers that are due (each timer at most once in the queue).
void QueueDueTimers();
// For back ends whose own loop is the process's loop (no GetMessageW runs): queues due timers
// and dispatches the messages that were queued when it was called, as a message loop would,
// in the order GetMessageW would give them. WM_QUIT stays queued for the loop that ends on it.
// Does nothing while a GetMessageW or PeekMessageW is in progress.
void ServeQueue();

}  // namespace platform
