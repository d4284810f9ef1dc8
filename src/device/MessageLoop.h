// Serving a process's windows until the tool is stopped (the message loop of `window` and of
// the device runtime), or while a program it started runs (the preview's runs on a copy).
#pragma once

namespace mxbdevice {

// Runs the thread's message loop until SIGINT or SIGTERM arrives. The signals are caught, not
// blocked, so programs this process starts meanwhile get them as usual.
void ServeUntilStopped();

// Runs the thread's message loop until the process pid has ended (true) or timeoutMs have
// passed (false), so that a program that sends this process's windows a message meanwhile is
// answered.
bool ServeWhileRunning(long pid, unsigned timeoutMs);

}  // namespace mxbdevice
