// The device's windows: one window list for all live processes (title, class, parent, owner
// process, z-order), window messages within and between processes, the thread's message queue
// and timers. A window of another process is reached through that process's endpoint; its
// messages are served by that process's event loop (see EventLoop.h).
//
// z-order: creating a window or SetForegroundWindow puts it on top; EnumWindows walks top to
// bottom. Windows of ended processes vanish from the list, and so do the windows of any process
// below them. Handles are multiples of 4, never reused on a device; the desktop is 4.
//
// Every effect on another process is a journal line: SendMessageW and PostMessageW to a window
// of another process, and SetForegroundWindow, as
//   SendMessageW 0x00000020 "MXBTray" 0x628 0 0
//   SetForegroundWindow 0x00000021 "MXBTools"
// (the handle as given, the window's title, the message in hex, wParam and lParam in decimal).
// Messages a process sends or posts to its own windows are not journalled.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/base/Result.h"
#include "platform/base/Types.h"

using INT_PTR = std::intptr_t;
using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using DLGPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);
using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);
using WNDENUMPROC = BOOL (*)(HWND, LPARAM);

constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_SETTINGCHANGE = 0x001A;
constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_CTLCOLORBTN = 0x0135;
constexpr UINT WM_CTLCOLORDLG = 0x0136;
constexpr UINT WM_CTLCOLORSTATIC = 0x0138;
constexpr UINT WM_USER = 0x0400;

// WM_COMMAND's wParam: the control's identifier in the low word (0 for every control here), the
// notification code in the high word.
constexpr WORD LOWORD(std::uintptr_t value) {
    return static_cast<WORD>(value & 0xFFFF);
}
constexpr WORD HIWORD(std::uintptr_t value) {
    return static_cast<WORD>((value >> 16) & 0xFFFF);
}
constexpr WPARAM MAKEWPARAM(WORD low, WORD high) {
    return static_cast<WPARAM>(low) | (static_cast<WPARAM>(high) << 16);
}

constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOW = 5;

constexpr UINT GW_HWNDFIRST = 0;
constexpr UINT GW_HWNDLAST = 1;
constexpr UINT GW_HWNDNEXT = 2;
constexpr UINT GW_HWNDPREV = 3;
constexpr UINT GW_OWNER = 4;
constexpr UINT GW_CHILD = 5;

constexpr int GWLP_USERDATA = -21;
constexpr int DWLP_MSGRESULT = 0;  // dialogs only
constexpr int DWLP_USER = 8;       // dialogs only

constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000);

constexpr LONG ERROR_CLASS_ALREADY_EXISTS = 1410;

constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;

constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD DS_MODALFRAME = 0x80;
constexpr DWORD DS_SETFONT = 0x40;
constexpr DWORD DS_FIXEDSYS = 0x0008;

struct POINT {
    LONG x;
    LONG y;
};

struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};

struct WNDCLASSW {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    void* hIcon;
    void* hCursor;
    void* hbrBackground;
    LPCWSTR lpszMenuName;
    LPCWSTR lpszClassName;
};

// What WM_CREATE carries in lParam.
struct CREATESTRUCTW {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    void* hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCWSTR lpszName;
    LPCWSTR lpszClass;
    DWORD dwExStyle;
};

// An empty dialog template (no controls). The title travels with the template here, where a
// real template carries it in the data that follows the header.
struct DLGTEMPLATE {
    DWORD style;
    DWORD dwExtendedStyle;
    WORD cdit;
    short x;
    short y;
    short cx;
    short cy;
    LPCWSTR title;
};

WORD RegisterClassW(const WNDCLASSW* windowClass);
// Enters a window into the device's window list, on top. A window of a class that was not
// registered in this process has no procedure (messages to it are answered with 0). Class
// names are compared without regard to case. The procedure gets WM_CREATE (a CREATESTRUCTW)
// before this returns; answering -1 destroys the window and gives null. The first window of a
// process makes its endpoint.
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x,
                     int y, int width, int height, HWND parent, void* menu, HINSTANCE instance,
                     LPVOID param);
// A modeless dialog of the template, class "Dialog": created visible only with WS_VISIBLE,
// sent WM_INITDIALOG with param before this returns. A dialog answers a sent message with
// what its procedure put in DWLP_MSGRESULT when the procedure returns TRUE, else 0; WM_INITDIALOG
// and the WM_CTLCOLOR* messages are answered with the procedure's own return value.
HWND CreateDialogIndirectParamW(HINSTANCE instance, const DLGTEMPLATE* dialogTemplate, HWND parent,
                                DLGPROC dialogProc, LPARAM param);
// The default answers: WM_CLOSE destroys the window; everything else gives 0.
LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Only the owning process destroys a window (others send it WM_CLOSE). Its windows below it
// go with it, of whichever process; this process's ones get WM_DESTROY first.
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);
BOOL IsWindowVisible(HWND window);
BOOL ShowWindow(HWND window, int command);
BOOL SetWindowTextW(HWND window, LPCWSTR text);
// Copies at most maxCount - 1 characters and a NUL; gives the number copied.
int GetWindowTextW(HWND window, LPWSTR text, int maxCount);
int GetWindowTextLengthW(HWND window);
int GetClassNameW(HWND window, LPWSTR className, int maxCount);
HWND GetParent(HWND window);
HWND GetWindow(HWND window, UINT command);
HWND GetDesktopWindow();
// Top-level, top to bottom; either may be null; both compared without regard to case.
HWND FindWindowW(LPCWSTR className, LPCWSTR windowName);
BOOL EnumWindows(WNDENUMPROC callback, LPARAM param);  // top-level, top to bottom
DWORD GetWindowThreadProcessId(HWND window, DWORD* processId);
// The low bit of the handle (the shell's "handle OR 1") asks to bring forward the window's
// most recent window of the same process instead, as the phone's shell does.
BOOL SetForegroundWindow(HWND window);
HWND GetForegroundWindow();
LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value);
LONG_PTR GetWindowLongPtrW(HWND window, int index);

// Synchronous: a window of another process is served by that process's loop, and the sender
// keeps serving its own windows' sent messages while it waits, so two processes that send to
// each other do not deadlock. A window that is gone answers 0.
LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
// Thread queue: posted messages, WM_TIMER of due timers, WM_QUIT. window null means all of this
// thread's windows and the thread's own messages, (HWND)-1 the thread's own ones only; min =
// max = 0 means every message. Order: posted messages as they came, then WM_QUIT (whatever
// the range, but only without a window filter), then due timers. Both serve the messages that
// other processes send to this process's windows first. GetMessageW gives 0 for WM_QUIT and -1
// for a window filter that is not one of this process's windows. PostMessageW with a null
// window posts to this thread.
BOOL GetMessageW(MSG* message, HWND window, UINT min, UINT max);
BOOL PeekMessageW(MSG* message, HWND window, UINT min, UINT max, UINT remove);
BOOL TranslateMessage(const MSG* message);
LRESULT DispatchMessageW(const MSG* message);
// A timer of a window, or of the thread when window is null; with a procedure the WM_TIMER is
// dispatched to it (DispatchMessageW calls it with the tick count). Gives the timer's
// identifier (0 on failure): the one asked for, also for a thread timer (a new one when 0 is
// asked for). Setting an existing timer again restarts it. A timer has at most one WM_TIMER
// waiting, and fires only while the thread takes messages (GetMessageW, PeekMessageW, or the
// windows' Qt loop). Periods below 10 ms count as 10 ms.
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC procedure);
BOOL KillTimer(HWND window, UINT_PTR id);

namespace platform {

// Sets the title only when no other live top-level window holds it, in one atomic step: the
// way a program claims a title that must be unique on the device. A window holds a title when
// it claimed it this way, or carried it before this window was made; so of two processes that
// race for a title exactly one wins, also when both made their windows with that title
// already (as a dialog from a template does). Fails with ERROR_ALREADY_EXISTS.
BOOL SetWindowTextUniqueW(HWND window, LPCWSTR text);

struct WindowInfo {
    HWND handle = nullptr;
    long pid = 0;
    std::wstring className;
    std::wstring title;
    HWND parent = nullptr;
    bool visible = false;
    RECT rect{};
};
// Every live window, top-level and children, top to bottom (children after their parent).
std::vector<WindowInfo> ListWindows();
// Records a window's place and size in the list (windows that draw themselves tell it here).
void SetWindowRectInList(HWND window, const RECT& rect);

// Automation of a window's controls (list, click, select, type, shot), answered by the process
// that owns the window. The request and answer texts belong to the window layer; a process
// without a handler answers with an error, and so does one that does not answer within 30 s.
using AutomationHandler =
    std::function<Result<std::string>(HWND window, const std::string& request)>;
void SetAutomationHandler(AutomationHandler handler);
Result<std::string> RequestAutomation(HWND window, const std::string& request);

}  // namespace platform
