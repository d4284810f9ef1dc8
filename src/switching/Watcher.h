// The hidden watcher window ("MXBWnd") that keeps calendar change notices and the phone
// monitor alive between runs. Its title is the lock: at most one watcher runs on the device.
#pragma once

#include "platform/windows/Windows.h"

namespace switching {

// What the options dialog sends a running watcher (wParam and lParam 0; answered with 0).
constexpr UINT WatchPhoneOnMessage = 0x629;
constexpr UINT WatchCalendarOnMessage = 0x62A;
constexpr UINT WatchPhoneOffMessage = 0x62B;
constexpr UINT WatchCalendarOffMessage = 0x62C;

constexpr wchar_t kWatcherTitle[] = L"MXBWnd";

// Whether a message is a calendar change notice: the store's local notices (0x8100 to 0x8102)
// and its remote ones (0x8105 to 0x8107) alike, for an item created, deleted or changed.
bool IsCalendarChangeNotice(UINT message);

// Runs the watcher in this process; returns when it has been closed, or at once when another
// watcher runs or this one cannot claim the title.
void RunWatcherWindow();

}  // namespace switching
