// The phone switched on (`mxbdevice run`): the platform's start of registered programs at their
// time, the Widcomm stack's tray window on phones that have that stack, and the stand-ins of
// the today-screen item and the tray program, which note each refresh they are sent.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/base/Result.h"
#include "platform/windows/Windows.h"

namespace mxbdevice {

// Starts a registered program as the platform does at its time: detached, with the one word
// "AppRunAtTime". Gives the process id.
platform::Result<long> StartRegisteredProgram(const std::wstring& devicePath);

// The windows of the phone switched on: the today screen, whose title is claimed so that one
// device has one runtime, the program's today item, the tray window and, on a phone with that
// stack, the Widcomm stack's tray window. They live as long as this object, served by the
// process's message loop.
class RuntimeWindows {
  public:
    static platform::Result<std::unique_ptr<RuntimeWindows>> Make();
    ~RuntimeWindows();
    RuntimeWindows(const RuntimeWindows&) = delete;
    RuntimeWindows& operator=(const RuntimeWindows&) = delete;

  private:
    RuntimeWindows() = default;
    std::vector<HWND> windows_;
};

// Runs the device runtime until SIGINT or SIGTERM.
platform::Status RunDeviceRuntime();

}  // namespace mxbdevice
