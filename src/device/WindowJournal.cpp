/*
 * Turns a received message into one journal line: the handle cut to its low 32 bits, the title,
 * the message in hex, then both parameters in decimal.
 */
#include "device/WindowJournal.h"

#include <cstdint>

#include "platform/storage/Journal.h"

namespace mxbdevice {

void JournalReceived(HWND window, const std::wstring& title, UINT message, WPARAM wParam,
                     LPARAM lParam) {
    platform::Journal(
        "MessageReceived",
        platform::JournalHex(static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(window))) + " " +
            platform::JournalText(title) + " " + platform::JournalHex(message, 1) + " " +
            std::to_string(wParam) + " " + std::to_string(lParam));
}

}  // namespace mxbdevice
