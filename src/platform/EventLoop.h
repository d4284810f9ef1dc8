// The process's event loop, behind one interface with two back ends: the platform's own poll
// loop for runs without windows, and the window module's, which serves the same sources from
// inside its toolkit's loop, so a process in a modal window still answers other processes.
//
// Sources: readable file descriptors (the endpoint and its connections, change notices), the
// platform's timers (SetTimer) and the thread's queue of posted messages.
#pragma once

#include <functional>
#include <memory>

namespace platform {

class EventLoopImplementation {
public:
    virtual ~EventLoopImplementation() = default;
    virtual void WatchReadable(int fd, std::function<void()> onReadable) = 0;
    virtual void Unwatch(int fd) = 0;
    // Serves the sources once: waits at most timeoutMs (-1: until something happens), runs the
    // handlers of what is ready and, when the platform asked for it, ServeQueue().
    virtual void Pump(int timeoutMs) = 0;
    // Something was queued or a timer changed: a loop that sleeps must look again. May be
    // called from a handler.
    virtual void Wake() = 0;
};

EventLoopImplementation& EventLoop();
// Replaces the back end (the window module does, when it loads). The sources that the old one
// watched move over.
void InstallEventLoop(std::unique_ptr<EventLoopImplementation> implementation);

// Milliseconds until the earliest timer is due, or -1 when none is set.
int NextTimerDueMs();
// Queues WM_TIMER for the timers that are due (each timer at most once in the queue).
void QueueDueTimers();
// For back ends whose own loop is the process's loop (no GetMessageW runs): queues due timers
// and dispatches every queued message, as a message loop would.
void ServeQueue();

}  // namespace platform
