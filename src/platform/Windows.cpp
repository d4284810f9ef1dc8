// The window functions: this process's windows and their procedures, and the way to the
// windows of other processes (through their endpoints). The list itself is WindowList.cpp.
#include "platform/Windows.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>

#include "platform/Clock.h"
#include "platform/Endpoint.h"
#include "platform/EventLoop.h"
#include "platform/Journal.h"
#include "platform/Text.h"
#include "platform/WindowList.h"
#include "platform/WindowsInternal.h"

namespace platform {

namespace {

using detail::WindowHandle;
using detail::WindowId;
using detail::WindowRow;

// The desktop has no record in this process, so IsWindow, GetClassNameW and GetWindow answer for
// this handle before they look for a row. As a parent it counts the same as null.
const HWND kDesktop = reinterpret_cast<HWND>(detail::kDesktopHandle);

// What only the owning process keeps about a window; title, class, rectangle and visibility are in
// the list, where other processes find them. The procedures are addresses in this process, which
// is why a message from another process has to arrive as a frame and be called from here.
struct OwnWindow {
    WNDPROC procedure = nullptr;
    DLGPROC dialogProcedure = nullptr;  // set for dialogs
    LONG_PTR userData = 0;
    LONG_PTR messageResult = 0;  // a dialog's DWLP_MSGRESULT
    LONG_PTR dialogUser = 0;     // a dialog's DWLP_USER
    // Set before WM_DESTROY goes out, so a DestroyWindow from inside that message returns at once
    // instead of sending it again without end.
    bool destroying = false;
};

// State of this process for one device. When the device changes, WindowDevice empties the windows
// and classes, while the atom counter and the automation handler carry over.
struct WindowsState {
    std::filesystem::path folder;  // the device the rest belongs to
    std::map<std::int64_t, OwnWindow> own;
    std::map<std::wstring, WNDPROC> classes;  // by folded name
    WORD nextAtom = 0xC000;
    AutomationHandler automation;
};

WindowsState& W() {
    static WindowsState state;
    return state;
}

// Asks for the device first, so records of a device that is no longer current are dropped before
// the lookup. The pointer stays good while other windows are added, but not once this window is
// destroyed or the device changes: look it up again after running a procedure.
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
            // These messages are answered with a brush, and putting DWLP_MSGRESULT in its place
            // would lose it. For example 0x0136 is in the range and gives back the dialog
            // procedure's own return value.
            return message >= 0x0132 &&
                   message <= 0x0138;  // WM_CTLCOLORMSGBOX .. WM_CTLCOLORSTATIC
    }
}

std::string JournalHandle(HWND window) {
    return JournalHex(static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(window)), 8);
}

// SendMessageW 0x00000020 "MXBTray" 0x628 0 0: the handle, its title, the message in hex
// (as messages are spoken of), wParam and lParam in decimal.
std::string JournalMessage(HWND window, const std::wstring& title, UINT message, WPARAM wParam,
                           LPARAM lParam) {
    return JournalHandle(window) + " " + JournalText(title) + " " + JournalHex(message, 1) + " " +
           std::to_string(wParam) + " " + std::to_string(lParam);
}

// Window messages between processes: the handle, the message and both parameters, 28 bytes.
std::string EncodeMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The handle is at 0, the message at 8, wParam at 12 and lParam at 20, so 8 + 4 + 8 + 8 = 28
    // bytes. DecodeMessage has to read the same offsets. The fields are copied with memcpy because
    // an 8-byte value at 12 or 20 need not be aligned.
    std::string out(28, '\0');
    auto handle = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(window));
    auto w = static_cast<std::uint64_t>(wParam);
    // Signed, so that an lParam of -1 arrives as -1. If lParam is a pointer, only its number
    // travels, not what it points to.
    auto l = static_cast<std::int64_t>(lParam);
    auto m = static_cast<std::uint32_t>(message);
    std::memcpy(out.data(), &handle, 8);
    std::memcpy(out.data() + 8, &m, 4);
    std::memcpy(out.data() + 12, &w, 8);
    std::memcpy(out.data() + 20, &l, 8);
    return out;
}

// Any size but 28 is refused, and then m is left as it was, so callers must not use it after a
// false.
bool DecodeMessage(const std::string& in, MSG& m) {
    if (in.size() != 28)
        return false;
    std::uint64_t handle, w;
    std::int64_t l;
    std::uint32_t message;
    std::memcpy(&handle, in.data(), 8);
    std::memcpy(&message, in.data() + 8, 4);
    std::memcpy(&w, in.data() + 12, 8);
    std::memcpy(&l, in.data() + 20, 8);
    m = MSG{};
    m.hwnd = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(handle));
    m.message = message;
    m.wParam = static_cast<WPARAM>(w);
    m.lParam = static_cast<LPARAM>(l);
    // The time is not part of the frame: a message counts from its arrival in this process.
    m.time = GetTickCount();
    return true;
}

// The answer to a sent message is exactly 8 bytes; SendMessageW takes any other size as no answer.
std::string EncodeResult(std::int64_t value) {
    std::string out(8, '\0');
    std::memcpy(out.data(), &value, 8);
    return out;
}

// Automation frames: the handle (8 bytes), then the request; answers start with '0' (the
// answer text follows) or '1' (the reason it failed follows).
std::string AnswerAutomation(const std::string& payload) {
    // Exactly 8 bytes is valid: a handle with an empty request, which the handler gets as an empty
    // string.
    if (payload.size() < 8)
        return "1a broken automation request";
    std::uint64_t handle;
    std::memcpy(&handle, payload.data(), 8);
    HWND window = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(handle));
    // The window may have been destroyed between the sender's lookup and this call, so the handle
    // is checked again here.
    if (!Own(window))
        return "1the window is not one of this process";
    // A copy, so the handler can call SetAutomationHandler while it runs without destroying the
    // function being executed.
    AutomationHandler handler = W().automation;
    if (!handler)
        return "1this process offers no automation of its windows";
    Result<std::string> answer = handler(window, payload.substr(8));
    return answer ? "0" + answer.value() : "1" + answer.message();
}

// Frames of other processes for this process's windows.
void ListenForWindowFrames() {
    // The frame handlers are set once for the life of the process. Later calls only see to the
    // endpoint, which WindowDevice resets whenever the device changes.
    static bool registered = false;
    if (registered) {
        EnsureEndpoint();
        return;
    }
    registered = true;
    // The procedure runs before the answer is made, so its result can go back to the waiting
    // sender. A frame that can't be read, or a window that is not of this process, gives 0.
    SetFrameHandler(FrameKind::SendMessage, [](const std::string& payload) {
        MSG m;
        if (!DecodeMessage(payload, m))
            return EncodeResult(0);
        return EncodeResult(detail::CallOwnWindow(m.hwnd, m.message, m.wParam, m.lParam));
    });
    // Only queued here: the procedure runs when the message loop dispatches it. Messages for
    // windows this process doesn't have are dropped, and the sender isn't told.
    SetFrameHandler(FrameKind::PostMessage, [](const std::string& payload) {
        MSG m;
        if (DecodeMessage(payload, m) && detail::IsOwnWindow(m.hwnd))
            detail::QueuePosted(m);
        return std::string();
    });
    SetFrameHandler(FrameKind::Automation, AnswerAutomation);
}

// Takes this process's rows out of the list when it ends normally. No WM_DESTROY is sent on this
// path, as the window procedures are not called.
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
    // The rows are copied before any procedure runs, since a WM_DESTROY handler may itself destroy
    // windows. For the same reason each id is looked up afresh in the loop instead of keeping
    // iterators.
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
    // The rows go only after each WM_DESTROY has returned, so a handler can still read its
    // window's title, parent or rectangle.
    detail::DeleteSubtree(id);
    for (const WindowRow& row : doomed) {
        // Nothing is erased for a window of another process, or for one that a nested Destroy has
        // already forgotten. For the rest, messages still waiting are removed so that none is
        // dispatched to a dead window.
        if (!W().own.erase(row.id))
            continue;
        detail::DropQueuedFor(WindowHandle(row.id));
    }
    return TRUE;
}

// Finds windows of every process, not just this one. The row is a copy and doesn't follow later
// changes to the list; ShowWindow relies on that to return the earlier state.
std::optional<WindowRow> Row(HWND window) {
    if (!detail::WindowDevice())
        return std::nullopt;
    return detail::FindRow(WindowId(window));
}

// Cuts the text to fit and ends it with a null whenever there is room for one character. "Notepad"
// with maxCount 4 becomes "Not" and returns 3; with maxCount 1 the result is an empty string and
// 0.
int CopyText(const std::wstring& text, LPWSTR out, int maxCount) {
    if (!out || maxCount <= 0)
        return 0;
    int n = static_cast<int>(
        std::min<std::size_t>(text.size(), static_cast<std::size_t>(maxCount - 1)));
    std::wmemcpy(out, text.data(), static_cast<std::size_t>(n));
    out[n] = L'\0';
    return n;
}

// Shared by plain windows and dialogs. The order matters: check the parent, start listening, put
// the row in the list, record the window, and only then run its procedure.
HWND MakeWindow(const std::wstring& className, LPCWSTR windowName, DWORD style, int x, int y,
                int width, int height, HWND parent, OwnWindow record, bool sendCreate, LPVOID param,
                DWORD exStyle, void* menu, HINSTANCE instance) {
    Device* device = detail::WindowDevice();
    if (!device) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    std::int64_t parentId = 0;
    // A null parent and the desktop both give parent id 0, which marks a top-level window
    // throughout the list.
    if (parent && parent != kDesktop) {
        if (!Row(parent)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        parentId = WindowId(parent);
    }
    // The endpoint comes first: the moment the window is in the list, others may send to it.
    ListenForWindowFrames();
    static bool hooked = false;
    if (!hooked) {
        hooked = true;
        // Registered once, and after WindowDevice above has built the static state, so at exit the
        // handler runs before that state is destroyed.
        std::atexit(RemoveOwnAtExit);
    }
    // CW_USEDEFAULT is the smallest int, and adding to it would overflow or give a senseless
    // rectangle, so it counts as 0. For example x = CW_USEDEFAULT with width 300 gives left 0 and
    // right 300.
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
    // This has to come before WM_CREATE: CallOwnWindow finds the procedure through this record and
    // would answer 0 without it.
    W().own[id] = record;
    HWND handle = WindowHandle(id);
    // A window whose class isn't registered has no procedure and gets no WM_CREATE. The structure
    // lives on the stack, so the procedure may use the pointer only during the call.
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
        // An answer of -1 refuses the window. It is then destroyed in the usual way, so the
        // procedure still gets WM_DESTROY and can release what it had set up.
        if (detail::CallOwnWindow(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
            Destroy(id);
            return nullptr;
        }
    }
    return handle;
}

}  // namespace

namespace detail {

// Every path to the windows goes through here first. If the current device's folder differs from
// the remembered one, all that belonged to the old device is dropped: records, classes, queued
// messages and the endpoint. Having no device counts as an empty folder, so losing the device
// resets too. Pointers got from Own don't survive such a change.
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

// The one place where a procedure of this process is called, whether the message was sent here,
// came in a frame or was dispatched from the queue. It runs directly on the caller's stack.
LRESULT CallOwnWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    OwnWindow* own = Own(window);
    if (!own)
        return 0;
    // Copies: the procedure may destroy its window.
    if (DLGPROC dialog = own->dialogProcedure) {
        INT_PTR handled = dialog(window, message, wParam, lParam);
        if (DialogAnswersDirectly(message))
            return handled;
        // Looked up again because the dialog may have destroyed itself, which leaves the old
        // pointer dangling. If the procedure stores 5 in DWLP_MSGRESULT and returns TRUE, the
        // answer is 5; if it returns FALSE, or the dialog is gone, the answer is 0.
        OwnWindow* after = Own(window);
        return handled && after ? after->messageResult : 0;
    }
    WNDPROC procedure = own->procedure;
    return procedure ? procedure(window, message, wParam, lParam) : 0;
}

}  // namespace detail

BOOL SetWindowTextUniqueW(HWND window, LPCWSTR text) {
    if (!Row(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // One call both checks and sets the title. With a separate search followed by SetTitle,
    // another process could take the same title in between.
    if (!detail::ClaimTitle(WindowId(window), text ? text : L"")) {
        SetLastError(ERROR_ALREADY_EXISTS);
        return FALSE;
    }
    return TRUE;
}

std::vector<WindowInfo> ListWindows() {
    std::vector<WindowInfo> out;
    if (!detail::WindowDevice())
        return out;
    // The map below holds pointers into this vector, so it must not change until the walk is done.
    std::vector<WindowRow> rows = detail::LiveRows();
    std::multimap<std::int64_t, const WindowRow*> byParent;
    for (const WindowRow& row : rows)
        byParent.emplace(row.parent, &row);
    // Depth first from the top-level windows, each level top to bottom.
    auto children = [&](std::int64_t parent) {
        std::vector<const WindowRow*> list;
        auto [first, last] = byParent.equal_range(parent);
        for (auto it = first; it != last; ++it)
            list.push_back(it->second);
        // A larger z is nearer the top, hence the descending order.
        std::sort(list.begin(), list.end(),
                  [](const WindowRow* a, const WindowRow* b) { return a->z > b->z; });
        return list;
    };
    std::vector<const WindowRow*> stack;
    auto top = children(0);
    // Pushed in reverse so that the topmost window is popped first. With A above B, and C a child
    // of A, the stack starts as B, A; popping A pushes C, and the result is A, C, B. A row whose
    // parent isn't among the live rows is never reached and so is left out.
    stack.assign(top.rbegin(), top.rend());
    while (!stack.empty()) {
        const WindowRow* row = stack.back();
        stack.pop_back();
        out.push_back({WindowHandle(row->id), row->pid, row->className, row->title,
                       row->parent ? WindowHandle(row->parent) : nullptr, row->visible, row->rect});
        auto below = children(row->id);
        stack.insert(stack.end(), below.rbegin(), below.rend());
    }
    return out;
}

// Changes only the rectangle in the list. No message is sent to the window, and an unknown handle
// is ignored without an error.
void SetWindowRectInList(HWND window, const RECT& rect) {
    if (Row(window))
        detail::SetRect(WindowId(window), rect);
}

// Listening starts here too, as the handler may be set before the first window is made. An empty
// handler turns automation off again: requests are then refused with a reason.
void SetAutomationHandler(AutomationHandler handler) {
    detail::WindowDevice();
    W().automation = std::move(handler);
    ListenForWindowFrames();
}

Result<std::string> RequestAutomation(HWND window, const std::string& request) {
    auto row = Row(window);
    if (!row)
        return Status::Error("no such window");
    std::string payload(8, '\0');
    auto handle = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(window));
    std::memcpy(payload.data(), &handle, 8);
    payload += request;
    // Long enough for a picture of a busy window; a window that takes longer is hung.
    constexpr int kAutomationTimeoutMs = 30000;
    // A window of this process is answered directly, with the same payload a frame would carry, so
    // both ways give the same answers and the endpoint isn't needed.
    auto answer = row->pid == getpid() ? Result<std::string>(AnswerAutomation(payload))
                                       : SendFrame(row->pid, FrameKind::Automation, payload, true,
                                                   kAutomationTimeoutMs);
    if (!answer)
        return answer.status();
    const std::string& text = answer.value();
    if (text.empty())
        return Status::Error("an empty automation answer");
    // Failures come in two kinds: the frame got no answer, handled above, or the other side
    // refused with '1' and a reason. "0" alone is a success with empty text.
    if (text[0] == '0')
        return text.substr(1);
    return Status::Error(text.substr(1));
}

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
    // Names are kept folded, so "Tray" and "TRAY" are one class and the second registration fails.
    // CreateWindowExW must fold in the same way to find it.
    std::wstring name = platform::FoldCase(windowClass->lpszClassName);
    if (classes.count(name)) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    classes[name] = windowClass->lpfnWndProc;
    // The first class gets 0xC000, the next 0xC001. The atom tells the caller it worked; windows
    // are created by name, not by atom.
    return W().nextAtom++;
}

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x,
                     int y, int width, int height, HWND parent, void* menu, HINSTANCE instance,
                     LPVOID param) {
    // Needed before the class lookup, since a change of device empties the classes.
    platform::detail::WindowDevice();
    std::wstring name = className ? className : L"";
    platform::OwnWindow record;
    auto it = W().classes.find(platform::FoldCase(name));
    // An unregistered class is no error: the window is made without a procedure and answers 0 to
    // each message. The list keeps the class name as given, not folded.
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
    // A dialog gets this message instead of WM_CREATE, with the caller's param as lParam. The
    // answer is not used; what counts is whether the window still exists afterwards.
    platform::detail::CallOwnWindow(dialog, WM_INITDIALOG, 0, param);
    if (!IsWindow(dialog))
        return nullptr;  // the dialog ended itself in WM_INITDIALOG
    if (t.style & WS_VISIBLE)
        ShowWindow(dialog, SW_SHOW);
    return dialog;
}

// Closing is the only message with a default action; the others are answered with 0. A window
// procedure that handles WM_CLOSE itself and doesn't pass it on keeps its window open.
LRESULT DefWindowProcW(HWND window, UINT message, WPARAM, LPARAM) {
    if (message == WM_CLOSE)
        DestroyWindow(window);
    return 0;
}

BOOL DestroyWindow(HWND window) {
    platform::OwnWindow* own = platform::Own(window);
    // Ownership is decided by this process's records, not by the pid in the list.
    if (own && own->destroying)
        return TRUE;  // asked again from its own WM_DESTROY
    if (!own) {
        // Only the owner may destroy a window; others ask it to, with WM_CLOSE.
        SetLastError(IsWindow(window) ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return platform::Destroy(WindowId(window));
}

BOOL IsWindow(HWND window) {
    if (window == platform::kDesktop)
        return TRUE;
    return platform::Row(window) ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND window) {
    // Visible means this window and every window above it are.
    auto row = platform::Row(window);
    // Climbs one parent at a time. If a window on the way up has left the list, the lookup ends
    // the loop and the answer is FALSE.
    while (row) {
        if (!row->visible)
            return FALSE;
        if (!row->parent)
            return TRUE;
        row = platform::detail::FindRow(row->parent);
    }
    return FALSE;
}

BOOL ShowWindow(HWND window, int command) {
    auto row = platform::Row(window);
    if (!row) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Every command other than SW_HIDE just makes the window visible; the position and the
    // stacking order are not touched here.
    bool show = command != SW_HIDE;
    if (show != row->visible)
        platform::detail::SetVisible(row->id, show);
    // Returns whether the window was visible before the call, read from the row copied at the
    // start.
    return row->visible ? TRUE : FALSE;
}

BOOL SetWindowTextW(HWND window, LPCWSTR text) {
    if (!platform::Row(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Null sets an empty title. The title is written straight to the list, so this works on
    // windows of other processes too and sends them no message. Unlike SetWindowTextUniqueW, it
    // accepts a title that is already in use.
    return platform::detail::SetTitle(WindowId(window), text ? text : L"") ? TRUE : FALSE;
}

int GetWindowTextW(HWND window, LPWSTR text, int maxCount) {
    auto row = platform::Row(window);
    if (!row) {
        // The buffer is emptied even on failure, so a caller that ignores the result doesn't read
        // old text. The desktop has no title, which is not an error.
        if (text && maxCount > 0)
            text[0] = L'\0';
        if (window != platform::kDesktop)
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return platform::CopyText(row->title, text, maxCount);
}

int GetWindowTextLengthW(HWND window) {
    auto row = platform::Row(window);
    // The terminator isn't counted: for "MXBTray" this is 7, and GetWindowTextW needs room for 8.
    return row ? static_cast<int>(row->title.size()) : 0;
}

int GetClassNameW(HWND window, LPWSTR className, int maxCount) {
    if (window == platform::kDesktop)
        return platform::CopyText(L"#32769", className, maxCount);
    auto row = platform::Row(window);
    if (!row) {
        // Unlike GetWindowTextW, this leaves the buffer untouched on failure.
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return platform::CopyText(row->className, className, maxCount);
}

// Null means either a top-level window or an unknown handle; the last error isn't set to tell them
// apart.
HWND GetParent(HWND window) {
    auto row = platform::Row(window);
    return row && row->parent ? WindowHandle(row->parent) : nullptr;
}

HWND GetWindow(HWND window, UINT command) {
    platform::detail::WindowDevice();
    if (window == platform::kDesktop) {
        if (command != GW_CHILD)
            return nullptr;
        auto top = platform::detail::ChildRows(0);
        return top.empty() ? nullptr : WindowHandle(top.front().id);
    }
    auto row = platform::Row(window);
    if (!row) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if (command == GW_CHILD) {
        auto children = platform::detail::ChildRows(row->id);
        return children.empty() ? nullptr : WindowHandle(children.front().id);
    }
    if (command == GW_OWNER)
        return nullptr;  // no window here has an owner apart from its parent
    // An id of 0 means there is no such sibling, for example past the last window, and becomes
    // null without an error.
    std::int64_t id = platform::detail::SiblingId(*row, command);
    return id ? WindowHandle(id) : nullptr;
}

HWND GetDesktopWindow() {
    return platform::kDesktop;
}

HWND FindWindowW(LPCWSTR className, LPCWSTR windowName) {
    if (!platform::detail::WindowDevice())
        return nullptr;
    // As on the platform, both are compared without regard to case.
    std::wstring wantClass = className ? platform::FoldCase(className) : L"";
    std::wstring wantTitle = windowName ? platform::FoldCase(windowName) : L"";
    // Only top-level windows are searched, and the first match wins. A null argument matches
    // everything, while an empty title matches only windows with an empty title.
    for (const auto& row : platform::detail::ChildRows(0)) {
        if (className && platform::FoldCase(row.className) != wantClass)
            continue;
        if (windowName && platform::FoldCase(row.title) != wantTitle)
            continue;
        return WindowHandle(row.id);
    }
    return nullptr;
}

BOOL EnumWindows(WNDENUMPROC callback, LPARAM param) {
    if (!callback) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!platform::detail::WindowDevice())
        return TRUE;
    // The list as it was when the walk began, as the platform does: the callback may create
    // or destroy windows.
    for (const auto& row : platform::detail::ChildRows(0))
        if (!callback(WindowHandle(row.id), param))
            return FALSE;
    // TRUE means the walk reached the end, FALSE that the callback stopped it. A handle from the
    // copied list may already be destroyed when the callback gets it.
    return TRUE;
}

DWORD GetWindowThreadProcessId(HWND window, DWORD* processId) {
    auto row = platform::Row(window);
    if (!row) {
        if (processId)
            *processId = 0;
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (processId)
        *processId = static_cast<DWORD>(row->pid);
    return static_cast<DWORD>(row->pid);  // one thread per process: its id is the process's
}

BOOL SetForegroundWindow(HWND window) {
    auto given = reinterpret_cast<std::uintptr_t>(window);
    // The lowest bit is a flag and not part of the handle: 0x21 means window 0x20 with the flag
    // set. It has to be cleared before the lookup.
    bool mostRecent = given & 1;
    auto row = platform::Row(reinterpret_cast<HWND>(given & ~std::uintptr_t{1}));
    if (!row) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // The foreground is a top-level window: a child brings its top-level window forward.
    while (row && row->parent)
        row = platform::detail::FindRow(row->parent);
    if (!row)
        return FALSE;
    if (mostRecent) {
        // The shell's "handle OR 1": the owner's most recent visible top-level window instead.
        for (const auto& candidate : platform::detail::ChildRows(0)) {
            // The pid alone may have passed to a later process, so start has to match too. If the
            // owner has no visible top-level window, the row found above stays the one to raise.
            if (candidate.pid == row->pid && candidate.start == row->start && candidate.visible) {
                row = candidate;
                break;
            }
        }
    }
    platform::detail::Raise(row->id);
    // The handle is written as the caller gave it, flag bit included, while the title is that of
    // the window actually raised.
    platform::Journal("SetForegroundWindow",
                      platform::JournalHandle(window) + " " + platform::JournalText(row->title));
    return TRUE;
}

HWND GetForegroundWindow() {
    if (!platform::detail::WindowDevice())
        return nullptr;
    // No foreground window is stored anywhere: it is the first visible top-level window in the
    // order of the list. A hidden window is passed over even if it was raised last.
    for (const auto& row : platform::detail::ChildRows(0))
        if (row.visible)
            return WindowHandle(row.id);
    return nullptr;
}

// Works only for windows of this process, as the values are in its own records. The dialog slots
// need a dialog procedure, so the same index on a plain window gives ERROR_INVALID_PARAMETER.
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
    // The earlier value may itself be 0, so a 0 alone doesn't show that the call failed.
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

LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Within the process this is a plain call that bypasses the queue and isn't journaled, so it
    // can overtake messages posted earlier.
    if (platform::Own(window))
        return platform::detail::CallOwnWindow(window, message, wParam, lParam);
    auto row = platform::Row(window);
    if (!row) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    platform::Journal("SendMessageW",
                      platform::JournalMessage(window, row->title, message, wParam, lParam));
    auto reply =
        platform::SendFrame(row->pid, platform::FrameKind::SendMessage,
                            platform::EncodeMessage(window, message, wParam, lParam), true);
    // A missing or malformed reply looks the same to the caller as a procedure that answered 0.
    if (!reply || reply.value().size() != 8)
        return 0;
    std::int64_t result;
    std::memcpy(&result, reply.value().data(), 8);
    return static_cast<LRESULT>(result);
}

BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // A null window puts the message in this process's queue without a target. DispatchMessageW
    // ignores such a message, so the loop has to act on it itself.
    if (!window || platform::Own(window)) {
        MSG m{};
        m.hwnd = window;
        m.message = message;
        m.wParam = wParam;
        m.lParam = lParam;
        m.time = GetTickCount();
        platform::detail::QueuePosted(m);
        return TRUE;
    }
    auto row = platform::Row(window);
    if (!row) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    platform::Journal("PostMessageW",
                      platform::JournalMessage(window, row->title, message, wParam, lParam));
    auto sent =
        platform::SendFrame(row->pid, platform::FrameKind::PostMessage,
                            platform::EncodeMessage(window, message, wParam, lParam), false);
    // TRUE means the frame was sent, not that the window took the message: the receiver drops it
    // if the window is gone by then.
    if (!sent) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return TRUE;
}

LRESULT DispatchMessageW(const MSG* message) {
    if (!message)
        return 0;
    if (message->message == WM_TIMER && message->lParam) {
        // Only a timer of this process with that very procedure calls it: a WM_TIMER posted by
        // anyone else must not make this process jump to an address of their choosing.
        TIMERPROC procedure = platform::detail::TimerProcedure(message->hwnd, message->wParam);
        // A stale WM_TIMER, left in the queue after its timer was removed or given another
        // procedure, no longer matches and is ignored. One with lParam 0 doesn't get here and goes
        // to the window procedure below.
        if (procedure && reinterpret_cast<LPARAM>(procedure) == message->lParam)
            procedure(message->hwnd, WM_TIMER, message->wParam, GetTickCount());
        return 0;
    }
    if (!message->hwnd)
        return 0;
    return platform::detail::CallOwnWindow(message->hwnd, message->message, message->wParam,
                                           message->lParam);
}
