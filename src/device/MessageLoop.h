// Serving a process's windows until the tool is stopped (the message loop of `window` and of
// the device runtime), or while a program it started runs (the preview's runs on a copy).
#pragma once

#include "platform/windows/Windows.h"

namespace mxbdevice {

// A window of this process in the device's window list, of its own class with that procedure: a
// child of parent, or top-level without one; hidden, as a program's background window is, when
// visible is false. Null when it cannot be made.
HWND MakeToolWindow(const wchar_t* className, const wchar_t* title, WNDPROC procedure,
                    HWND parent = nullptr, bool visible = true);

// Runs the thread's message loop until SIGINT or SIGTERM arrives. The signals are caught, not
// blocked, so programs this process starts meanwhile get them as usual.
void ServeUntilStopped();

// Runs the thread's message loop until the process pid has ended (true) or timeoutMs have
// passed (false), so that a program that sends this process's windows a message meanwhile is
// answered.
bool ServeWhileRunning(long pid, unsigned timeoutMs);

}  // namespace mxbdevice
