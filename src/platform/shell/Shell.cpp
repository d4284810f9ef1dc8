/*
 * Stands in for the shell's calls by recording them: no window is changed here. Each call that has
 * an effect checks its arguments first, then stores text under "shell." state keys and writes a
 * journal line within one device effect. ShellStatus reads the same keys back, so their spelling
 * and values must agree on both sides.
 */
#include "platform/shell/Shell.h"

#include <string>

#include "platform/storage/Journal.h"
#include "platform/storage/ServiceState.h"
#include "platform/windows/Windows.h"

using namespace platform;

namespace {

constexpr DWORD kAllDialogFlags = 0x007F;

// Journals only after the state is stored. ShellStatus compares the value with "1".
bool SetSip(Device& d, bool shown) {
    if (!d.SetState("shell.sip", shown ? "1" : "0"))
        return false;
    Journal("SipShowIM", shown ? "SIPF_ON" : "SIPF_OFF");
    return true;
}

// Titles longer than 255 characters are cut, as the buffer also holds the NUL.
std::string WindowTitle(HWND window) {
    wchar_t title[256] = {};
    GetWindowTextW(window, title, 256);
    return JournalText(title);
}

// A window as the journal names it: its handle and its title.
std::string WindowText(HWND window) {
    return JournalHex(static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(window))) + " " +
           WindowTitle(window);
}

}  // namespace

BOOL SHInitDialog(SHINITDLGINFO* info) {
    // dwFlags counts only if dwMask says so, hence a mask without SHIDIM_FLAGS is refused.
    if (!info || !(info->dwMask & SHIDIM_FLAGS) || !IsWindow(info->hDlg) ||
        (info->dwFlags & ~kAllDialogFlags)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    bool ok = DeviceEffect([&](Device& d) {
        if (!d.SetState("shell.dialog", WindowTitle(info->hDlg) + " " + JournalHex(info->dwFlags)))
            return false;
        Journal("SHInitDialog", WindowText(info->hDlg) + " " + JournalHex(info->dwFlags));
        // Without SHIDIF_SIPDOWN the effect is complete. With it, the result is that of lowering
        // the input panel, which adds its own journal line after this one.
        return !(info->dwFlags & SHIDIF_SIPDOWN) || SetSip(d, false);
    });
    return ok ? TRUE : FALSE;
}

BOOL SHFullScreen(HWND window, DWORD flags) {
    struct Item {
        const char* state;
        DWORD show;
        DWORD hide;
    };
    static const Item kItems[] = {{"shell.taskbar", SHFS_SHOWTASKBAR, SHFS_HIDETASKBAR},
                                  {"shell.sipbutton", SHFS_SHOWSIPBUTTON, SHFS_HIDESIPBUTTON},
                                  {"shell.starticon", SHFS_SHOWSTARTICON, SHFS_HIDESTARTICON}};
    bool valid = IsWindow(window) && !(flags & ~DWORD{0x3F});
    // Asking to show and hide the same item refuses the whole call before any state is written.
    for (const auto& item : kItems)
        if ((flags & item.show) && (flags & item.hide))
            valid = false;
    if (!valid) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    bool ok = DeviceEffect([&](Device& d) {
        for (const auto& item : kItems) {
            // An item with neither flag keeps its state: SHFS_HIDETASKBAR alone writes "hidden"
            // for the task bar and leaves the other two as they were.
            if ((flags & (item.show | item.hide)) &&
                !d.SetState(item.state, flags & item.show ? "shown" : "hidden"))
                return false;
        }
        if (!d.SetState("shell.fullscreen", WindowTitle(window) + " " + JournalHex(flags)))
            return false;
        Journal("SHFullScreen", WindowText(window) + " " + JournalHex(flags));
        return true;
    });
    return ok ? TRUE : FALSE;
}

BOOL SipShowIM(DWORD flags) {
    if (flags & ~(SIPF_ON | SIPF_DOCKED | SIPF_LOCKED)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // SIPF_ON alone decides. SIPF_DOCKED and SIPF_LOCKED are accepted but not recorded, and flags
    // without SIPF_ON lower the panel.
    return DeviceEffect([&](Device& d) { return SetSip(d, flags & SIPF_ON); }) ? TRUE : FALSE;
}

BOOL SHHandleWMSettingChange(HWND, WPARAM, LPARAM, SHACTIVATEINFO*) {
    return TRUE;
}

namespace platform {

std::vector<StatusLine> ShellStatus() {
    Device* d = Device::Current();
    if (!d)
        return {};
    // The second argument is the answer while nothing is stored, so a new device shows all three
    // items and has its panel down.
    std::vector<StatusLine> lines = {
        {"Task bar", d->State("shell.taskbar", "shown")},
        {"Input panel button", d->State("shell.sipbutton", "shown")},
        {"Start icon", d->State("shell.starticon", "shown")},
        {"Input panel", d->State("shell.sip", "0") == "1" ? "up" : "down"},
    };
    // The stored text has at least a space and the flags, even for a window without a title, so
    // empty means no such call was recorded.
    if (std::string last = d->State("shell.fullscreen"); !last.empty())
        lines.push_back({"Last full screen", last});
    if (std::string last = d->State("shell.dialog"); !last.empty())
        lines.push_back({"Last shell dialog", last});
    return lines;
}

const ServiceDescriptor kShellService{ShellStatus};

}  // namespace platform
