// The journal line of a message that one of the device's own stand-in windows received (the
// `window` command's window, the today item, the tray), spelled as the sender's SendMessageW
// line is, so the two read side by side:
//   MessageReceived 0x00000020 "MXBTray" 0x628 0 0
#pragma once

#include <string>

#include "platform/base/Types.h"

namespace mxbdevice {

void JournalReceived(HWND window, const std::wstring& title, UINT message, WPARAM wParam,
                     LPARAM lParam);

}  // namespace mxbdevice
