// Serving a process's windows until the tool is stopped: the message loop of `window` and of
// the device runtime.
#pragma once

namespace mxbdevice {

// Runs the thread's message loop until SIGINT or SIGTERM arrives. The signals are caught, not
// blocked, so programs this process starts meanwhile get them as usual.
void ServeUntilStopped();

}  // namespace mxbdevice
