// The platform's event sources served from Qt's event loop, so that a process inside a modal
// window (where Qt's loop runs, not GetMessageW) still answers other processes' window
// messages and automation requests, and its platform timers keep firing.
#pragma once

#include <memory>

#include "platform/windows/EventLoop.h"

namespace ui {

std::unique_ptr<platform::EventLoopImplementation> MakeQtEventLoop();

}  // namespace ui
