// Separate runs of the program, and the companion programs that show the current mode, find
// each other only by window titles.
#pragma once

#include <string_view>

#include "platform/windows/Windows.h"

namespace core {

// The message that tells the today-screen item and the tray window to redraw the current mode.
constexpr UINT kRefreshMessage = 0x628;  // WM_USER + 0x228

// The first top-level window, in the device's enumeration order (top to bottom), whose whole
// title is exactly title; null when there is none.
HWND FindWindowByTitle(std::wstring_view title);

// Sends the refresh message, and waits for each receiver to handle it: to every window at any
// depth whose title, within its first 49 characters and in any letter case, contains
// "mxbtoday", then to the top-level window titled exactly "MXBTray".
void BroadcastRefresh();

}  // namespace core
