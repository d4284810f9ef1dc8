// What automation sees of a window: whether a finger can reach it, and the "list" answer (its
// format is described in Automation.h).
#pragma once

#include <string>

#include "platform/base/Result.h"

namespace ui {

class PanelWindow;

// A window a finger cannot reach: hidden, disabled, or covered by a modal window of the process
// (the one a dialog opened from it runs, or a message box).
platform::Status Reachable(const PanelWindow& window);

std::string ListWindow(const PanelWindow& window);

}  // namespace ui
