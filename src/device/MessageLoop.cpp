/*
 * Runs a thread's message loop until something outside the window messages ends it: a stop signal
 * in one loop, the end of a process or a timeout in the other. Both turn that event into
 * PostQuitMessage, by a descriptor the event loop watches or by a timer, so GetMessageW returns 0
 * and the cleanup after the loop runs in normal code.
 */
#include "device/MessageLoop.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/base/ProcessIdentity.h"
#include "platform/process/Process.h"
#include "platform/windows/EventLoop.h"
#include "platform/windows/Windows.h"

namespace mxbdevice {

namespace {

// Write end of the stop pipe, global because a signal handler takes no context; -1 while
// ServeUntilStopped is not running.
int stopWrite = -1;

constexpr UINT_PTR kRunTimeoutTimer = 0x7E57;
void OnRunTimeout(HWND, UINT, UINT_PTR, DWORD) {
    PostQuitMessage(0);
}

// Does nothing but write, which is allowed inside a signal handler. The pipe is non-blocking, so a
// full one cannot stall the handler.
void OnStopSignal(int) {
    char byte = 1;
    [[maybe_unused]] ssize_t n = write(stopWrite, &byte, 1);
}

}  // namespace

void ServeUntilStopped() {
    // The handler only writes to a pipe that the loop watches, so the stop is seen by the loop
    // itself, between two messages, and every window is taken down in order.
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    // Set before the handlers are installed, so that a signal arriving at once finds a valid
    // descriptor.
    stopWrite = pipeFds[1];
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    platform::EventLoop().WatchReadable(pipeFds[0], [fd = pipeFds[0]] {
        char buf[16];
        // Empties the pipe after one or several signals; being non-blocking, the last read fails
        // instead of waiting, which ends the loop.
        while (read(fd, buf, sizeof buf) > 0) {
        }
        PostQuitMessage(0);
    });

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }

    platform::EventLoop().Unwatch(pipeFds[0]);
    // The default actions return before the pipe is closed, so the handler cannot write to a
    // closed descriptor.
    signal(SIGINT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
    close(pipeFds[0]);
    close(pipeFds[1]);
    stopWrite = -1;
}

HWND MakeToolWindow(const wchar_t* className, const wchar_t* title, WNDPROC procedure, HWND parent,
                    bool visible) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = procedure;
    windowClass.lpszClassName = className;
    RegisterClassW(&windowClass);
    DWORD style = (parent ? WS_CHILD : WS_POPUP) | (visible ? WS_VISIBLE : 0);
    return CreateWindowExW(0, className, title, style, 0, 0, 0, 0, parent, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}

bool ServeWhileRunning(long pid, unsigned timeoutMs) {
    int pidfd = static_cast<int>(syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
    // Without a pidfd there is nothing to watch, so one look at the process gives the answer
    // without waiting.
    if (pidfd < 0)
        return !platform::ProcessAlive(pid);
    platform::EventLoop().WatchReadable(pidfd, [] { PostQuitMessage(0); });
    SetTimer(nullptr, kRunTimeoutTimer, timeoutMs, OnRunTimeout);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    KillTimer(nullptr, kRunTimeoutTimer);
    platform::EventLoop().Unwatch(pidfd);
    close(pidfd);
    // The process's end and the timeout both arrive as the same quit message, so the process
    // itself is asked which it was.
    bool ended = !platform::ProcessAlive(pid);
    if (ended)
        waitpid(static_cast<pid_t>(pid), nullptr, WNOHANG);  // reaps a child; nothing otherwise
    return ended;
}

}  // namespace mxbdevice
