// What automation sees of a window: whether a finger can reach it, and the "list" answer (its
// format is described in Automation.h).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/base/Result.h"
#include "platform/windows/Windows.h"

class QWidget;

namespace ui {

class PanelWindow;

// A window a finger cannot reach: hidden, disabled, or covered by a modal window of the process
// (the one a dialog opened from it runs, or a message box).
platform::Status Reachable(const PanelWindow& window);

// A control of the window that a finger cannot reach because a window above it on the screen,
// of this program or another, lies over any part of it: the title of the first such window, or
// nullopt when none does.
std::optional<std::wstring> CoveringWindow(const PanelWindow& window, const QWidget* control);

std::string ListWindow(const PanelWindow& window);

}  // namespace ui
