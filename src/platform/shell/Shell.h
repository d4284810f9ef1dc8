// The Pocket PC shell's calls for dialogs (aygshell) and the input panel. The shell's state is
// the device's: whether the task bar, the input panel's button and the Start icon show, which
// window went full screen last, and whether the input panel is up.
#pragma once

#include <vector>

#include "platform/base/Types.h"
#include "platform/storage/ServiceDescriptor.h"

constexpr DWORD SHIDIM_FLAGS = 0x0001;

constexpr DWORD SHIDIF_DONEBUTTON = 0x0001;
constexpr DWORD SHIDIF_SIZEDLG = 0x0002;
constexpr DWORD SHIDIF_SIZEDLGFULLSCREEN = 0x0004;
constexpr DWORD SHIDIF_SIPDOWN = 0x0008;
constexpr DWORD SHIDIF_FULLSCREENNOMENUBAR = 0x0010;
constexpr DWORD SHIDIF_EMPTYMENU = 0x0020;
constexpr DWORD SHIDIF_WANTSCROLLBAR = 0x0040;

struct SHINITDLGINFO {
    DWORD dwMask;
    HWND hDlg;
    DWORD dwFlags;
};

// FALSE for a handle that is not a window or a record without SHIDIM_FLAGS.
BOOL SHInitDialog(SHINITDLGINFO* info);

constexpr DWORD SHFS_SHOWTASKBAR = 0x0001;
constexpr DWORD SHFS_HIDETASKBAR = 0x0002;
constexpr DWORD SHFS_SHOWSIPBUTTON = 0x0004;
constexpr DWORD SHFS_HIDESIPBUTTON = 0x0008;
constexpr DWORD SHFS_SHOWSTARTICON = 0x0010;
constexpr DWORD SHFS_HIDESTARTICON = 0x0020;

// FALSE for a handle that is not a window, or flags that show and hide the same item.
BOOL SHFullScreen(HWND window, DWORD flags);

constexpr DWORD SIPF_OFF = 0x00000000;
constexpr DWORD SIPF_ON = 0x00000001;
constexpr DWORD SIPF_DOCKED = 0x00000002;
constexpr DWORD SIPF_LOCKED = 0x00000004;

BOOL SipShowIM(DWORD flags);

struct SHACTIVATEINFO {
    DWORD cbSize;
    HWND hwndLastFocus;
    UINT fSipUp : 1;
    UINT fSipOnDeactivation : 1;
    UINT fActive : 1;
    UINT fReserved : 29;
};

// The input panel of this device does not move windows, so there is nothing to handle.
BOOL SHHandleWMSettingChange(HWND window, WPARAM wParam, LPARAM lParam, SHACTIVATEINFO* info);

namespace platform {

std::vector<StatusLine> ShellStatus();
extern const ServiceDescriptor kShellService;

}  // namespace platform
