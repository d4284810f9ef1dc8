// The phone switched on (`mxbdevice run`): the platform's start of registered programs at their
// time, the Widcomm stack's tray window on phones that have that stack, and the stand-ins of
// the today-screen item and the tray program, which note each refresh they are sent.
#pragma once

#include <string>

#include "platform/base/Result.h"

namespace mxbdevice {

// Starts a registered program as the platform does at its time: detached, with the one word
// "AppRunAtTime". Gives the process id.
platform::Result<long> StartRegisteredProgram(const std::wstring& devicePath);

// Runs the device runtime until SIGINT or SIGTERM.
platform::Status RunDeviceRuntime();

}  // namespace mxbdevice
