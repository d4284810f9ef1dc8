// This process's windows: their classes and procedures, dialogs, their destruction, and the
// calls that reach a procedure. The list is WindowList.cpp, look-ups WindowLookup.cpp, messages
// to other processes WindowMessages.cpp.
#include "platform/windows/Windows.h"

#include <cstdlib>
#include <map>

#include "platform/base/Text.h"
#include "platform/base/Time.h"
#include "platform/windows/WindowList.h"
#include "platform/windows/WindowsInternal.h"

namespace platform {

namespace {

using detail::WindowHandle;
using detail::WindowId;
using detail::WindowRow;

struct OwnWindow {
    WNDPROC procedure = nullptr;
    DLGPROC dialogProcedure = nullptr;  // set for dialogs
    LONG_PTR userData = 0;
    LONG_PTR messageResult = 0;  // a dialog's DWLP_MSGRESULT
    LONG_PTR dialogUser = 0;     // a dialog's DWLP_USER
    bool destroying = false;
};

struct WindowsState {
    std::filesystem::path folder;  // the device the rest belongs to
    std::map<std::int64_t, OwnWindow> own;
    std::map<std::wstring, WNDPROC> classes;  // by folded name
    WORD nextAtom = 0xC000;
};

WindowsState& W() {
    static WindowsState state;
    return state;
}

OwnWindow* Own(HWND window) {
    detail::WindowDevice();
    auto it = W().own.find(WindowId(window));
    return it == W().own.end() ? nullptr : &it->second;
}

// The messages whose answer a dialog procedure gives itself; for all others a dialog answers
// what it put in DWLP_MSGRESULT.
bool DialogAnswersDirectly(UINT message) {
    switch (message) {
        case WM_INITDIALOG:
        case 0x0037:  // WM_QUERYDRAGICON
        case 0x0039:  // WM_COMPAREITEM
        case 0x002E:  // WM_VKEYTOITEM
        case 0x002F:  // WM_CHARTOITEM
            return true;
        default:
            return message >= 0x0132 &&
                   message <= 0x0138;  // WM_CTLCOLORMSGBOX .. WM_CTLCOLORSTATIC
    }
}

void RemoveOwnAtExit() {
    WindowsState& s = W();
    if (s.own.empty())
        return;
    // Only the device these windows are on; looking up another one could create it.
    if (Device::ChosenFolder() != s.folder)
        return;
    detail::DeleteOwnRows();
}

// Destroys a window and everything below it. This process's windows among them are told
// (WM_DESTROY, the window first, while they are still in the list) and forgotten.
BOOL Destroy(std::int64_t id) {
    std::vector<WindowRow> doomed = detail::Subtree(id);
    if (doomed.empty())
        return FALSE;
    for (const WindowRow& row : doomed) {
        auto it = W().own.find(row.id);
        if (it == W().own.end() || it->second.destroying)
            continue;
        it->second.destroying = true;
        detail::CallOwnWindow(WindowHandle(row.id), WM_DESTROY, 0, 0);
    }
    detail::DeleteSubtree(id);
    for (const WindowRow& row : doomed) {
        if (!W().own.erase(row.id))
            continue;
        detail::DropQueuedFor(WindowHandle(row.id));
    }
    return TRUE;
}

HWND MakeWindow(const std::wstring& className, LPCWSTR windowName, DWORD style, int x, int y,
                int width, int height, HWND parent, OwnWindow record, bool sendCreate, LPVOID param,
                DWORD exStyle, void* menu, HINSTANCE instance) {
    Device* device = detail::WindowDevice();
    if (!device) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    std::int64_t parentId = 0;
    if (parent && parent != detail::kDesktop) {
        if (!detail::RowOf(parent)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        parentId = WindowId(parent);
    }
    // The endpoint comes first: the moment the window is in the list, others may send to it.
    detail::ListenForWindowFrames();
    static bool hooked = false;
    if (!hooked) {
        hooked = true;
        std::atexit(RemoveOwnAtExit);
    }
    auto coordinate = [](int v) { return v == CW_USEDEFAULT ? 0 : v; };
    RECT rect{coordinate(x), coordinate(y), coordinate(x) + coordinate(width),
              coordinate(y) + coordinate(height)};
    std::wstring title = windowName ? windowName : L"";
    std::int64_t id =
        detail::InsertWindow(className, title, parentId, (style & WS_VISIBLE) != 0, rect);
    if (!id) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    W().own[id] = record;
    HWND handle = WindowHandle(id);
    if (sendCreate && record.procedure) {
        CREATESTRUCTW create{param,
                             instance,
                             menu,
                             parent,
                             height,
                             width,
                             y,
                             x,
                             static_cast<LONG>(style),
                             windowName,
                             className.c_str(),
                             exStyle};
        if (detail::CallOwnWindow(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
            Destroy(id);
            return nullptr;
        }
    }
    return handle;
}

int timerProcedureDepth = 0;

}  // namespace

namespace detail {

Device* WindowDevice() {
    Device* device = Device::Current();
    WindowsState& s = W();
    std::filesystem::path now = device ? device->Folder() : std::filesystem::path();
    if (now != s.folder) {
        s.own.clear();
        s.classes.clear();
        s.folder = now;
        ResetQueue();
        ResetEndpoint();
    }
    return device;
}

bool IsOwnWindow(HWND window) {
    return Own(window) != nullptr;
}

bool InTimerProcedure() {
    return timerProcedureDepth > 0;
}

LRESULT CallOwnWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    OwnWindow* own = Own(window);
    if (!own)
        return 0;
    // Copies: the procedure may destroy its window.
    if (DLGPROC dialog = own->dialogProcedure) {
        INT_PTR handled = dialog(window, message, wParam, lParam);
        if (DialogAnswersDirectly(message))
            return handled;
        OwnWindow* after = Own(window);
        return handled && after ? after->messageResult : 0;
    }
    WNDPROC procedure = own->procedure;
    return procedure ? procedure(window, message, wParam, lParam) : 0;
}

}  // namespace detail

}  // namespace platform

using platform::W;
using platform::detail::WindowHandle;
using platform::detail::WindowId;

WORD RegisterClassW(const WNDCLASSW* windowClass) {
    platform::detail::WindowDevice();
    if (!windowClass || !windowClass->lpszClassName || !*windowClass->lpszClassName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto& classes = W().classes;
    std::wstring name = platform::FoldCase(windowClass->lpszClassName);
    if (classes.count(name)) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    classes[name] = windowClass->lpfnWndProc;
    return W().nextAtom++;
}

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x,
                     int y, int width, int height, HWND parent, void* menu, HINSTANCE instance,
                     LPVOID param) {
    platform::detail::WindowDevice();
    std::wstring name = className ? className : L"";
    platform::OwnWindow record;
    auto it = W().classes.find(platform::FoldCase(name));
    if (it != W().classes.end())
        record.procedure = it->second;
    return platform::MakeWindow(name, windowName, style, x, y, width, height, parent, record, true,
                                param, exStyle, menu, instance);
}

HWND CreateDialogIndirectParamW(HINSTANCE instance, const DLGTEMPLATE* dialogTemplate, HWND parent,
                                DLGPROC dialogProc, LPARAM param) {
    if (!dialogTemplate) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    platform::OwnWindow record;
    record.dialogProcedure = dialogProc;
    const DLGTEMPLATE& t = *dialogTemplate;
    // Created hidden and shown after WM_INITDIALOG, as the dialog manager does.
    HWND dialog =
        platform::MakeWindow(L"Dialog", t.title, t.style & ~WS_VISIBLE, t.x, t.y, t.cx, t.cy,
                             parent, record, false, nullptr, t.dwExtendedStyle, nullptr, instance);
    if (!dialog)
        return nullptr;
    platform::detail::CallOwnWindow(dialog, WM_INITDIALOG, 0, param);
    if (!IsWindow(dialog))
        return nullptr;  // the dialog ended itself in WM_INITDIALOG
    if (t.style & WS_VISIBLE)
        ShowWindow(dialog, SW_SHOW);
    return dialog;
}

LRESULT DefWindowProcW(HWND window, UINT message, WPARAM, LPARAM) {
    if (message == WM_CLOSE)
        DestroyWindow(window);
    return 0;
}

BOOL DestroyWindow(HWND window) {
    platform::OwnWindow* own = platform::Own(window);
    if (own && own->destroying)
        return TRUE;  // asked again from its own WM_DESTROY
    if (!own) {
        // Only the owner may destroy a window; others ask it to, with WM_CLOSE.
        SetLastError(IsWindow(window) ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return platform::Destroy(WindowId(window));
}

LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value) {
    platform::OwnWindow* own = platform::Own(window);
    LONG_PTR* slot = nullptr;
    if (own && index == GWLP_USERDATA)
        slot = &own->userData;
    if (own && own->dialogProcedure && index == DWLP_MSGRESULT)
        slot = &own->messageResult;
    if (own && own->dialogProcedure && index == DWLP_USER)
        slot = &own->dialogUser;
    if (!slot) {
        SetLastError(own ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    LONG_PTR previous = *slot;
    *slot = value;
    return previous;
}

LONG_PTR GetWindowLongPtrW(HWND window, int index) {
    platform::OwnWindow* own = platform::Own(window);
    if (own && index == GWLP_USERDATA)
        return own->userData;
    if (own && own->dialogProcedure && index == DWLP_MSGRESULT)
        return own->messageResult;
    if (own && own->dialogProcedure && index == DWLP_USER)
        return own->dialogUser;
    SetLastError(own ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
    return 0;
}

LRESULT DispatchMessageW(const MSG* message) {
    if (!message)
        return 0;
    if (message->message == WM_TIMER && message->lParam) {
        // Only a timer of this process with that very procedure calls it: a WM_TIMER posted by
        // anyone else must not make this process jump to an address of their choosing.
        TIMERPROC procedure = platform::detail::TimerProcedure(message->hwnd, message->wParam);
        if (procedure && reinterpret_cast<LPARAM>(procedure) == message->lParam) {
            ++platform::timerProcedureDepth;
            procedure(message->hwnd, WM_TIMER, message->wParam, GetTickCount());
            --platform::timerProcedureDepth;
        }
        return 0;
    }
    if (!message->hwnd)
        return 0;
    return platform::detail::CallOwnWindow(message->hwnd, message->message, message->wParam,
                                           message->lParam);
}
