// Looking at the device's window list: texts, the tree, the order, the foreground.
#include <algorithm>
#include <map>

#include "platform/base/Text.h"
#include "platform/storage/Journal.h"
#include "platform/windows/WindowList.h"
#include "platform/windows/Windows.h"
#include "platform/windows/WindowsInternal.h"

namespace platform {

namespace {

using detail::WindowHandle;
using detail::WindowId;
using detail::WindowRow;

// maxCount counts the terminator, so at most maxCount - 1 characters are copied and the result is
// the count without it: six characters into a buffer of 4 give three plus the terminator, and 3 is
// returned. A null buffer or a maxCount of 0 or less returns 0 with nothing written.
int CopyText(const std::wstring& text, LPWSTR out, int maxCount) {
    if (!out || maxCount <= 0)
        return 0;
    int n = static_cast<int>(
        std::min<std::size_t>(text.size(), static_cast<std::size_t>(maxCount - 1)));
    std::wmemcpy(out, text.data(), static_cast<std::size_t>(n));
    out[n] = L'\0';
    return n;
}

}  // namespace

// The row is looked up before the claim so that a handle without a live window reports a different
// error from a claim that did not succeed. ClaimTitle repeats its own check of the title's holders
// inside a transaction, so nothing found here decides who wins.
BOOL SetWindowTextUniqueW(HWND window, LPCWSTR text) {
    if (!detail::RowOf(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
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
    std::vector<WindowRow> rows = detail::LiveRows();
    // The index points into rows, so rows must not grow or be reordered while the walk runs. A row
    // whose parent is not in the list is never reached and so is not returned.
    std::multimap<std::int64_t, const WindowRow*> byParent;
    for (const WindowRow& row : rows)
        byParent.emplace(row.parent, &row);
    // Depth first from the top-level windows, each level top to bottom.
    auto children = [&](std::int64_t parent) {
        std::vector<const WindowRow*> list;
        auto [first, last] = byParent.equal_range(parent);
        for (auto it = first; it != last; ++it)
            list.push_back(it->second);
        std::sort(list.begin(), list.end(),
                  [](const WindowRow* a, const WindowRow* b) { return a->z > b->z; });
        return list;
    };
    std::vector<const WindowRow*> stack;
    auto top = children(0);
    // Pushed in reverse so the topmost is popped first. With top-level windows at z 5 and 3 the
    // stack holds 3, 5; 5 comes off, its children go on above 3, and its whole subtree is listed
    // before 3.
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

// Changes only the rectangle stored in the list; a handle without a live row is ignored.
void SetWindowRectInList(HWND window, const RECT& rect) {
    if (detail::RowOf(window))
        detail::SetRect(WindowId(window), rect);
}

}  // namespace platform

using platform::detail::WindowHandle;
using platform::detail::WindowId;

BOOL IsWindow(HWND window) {
    if (window == platform::detail::kDesktop)
        return TRUE;
    return platform::detail::RowOf(window) ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND window) {
    // Visible means this window and every window above it are.
    auto row = platform::detail::RowOf(window);
    // The walk ends at a hidden window, at a top-level one, or at an ancestor whose row is no
    // longer found, which counts as not visible.
    while (row) {
        if (!row->visible)
            return FALSE;
        if (!row->parent)
            return TRUE;
        row = platform::detail::FindRow(row->parent);
    }
    return FALSE;
}

// Every command except SW_HIDE just makes the window visible; the list is written only when that
// changes something.
BOOL ShowWindow(HWND window, int command) {
    auto row = platform::detail::RowOf(window);
    if (!row) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    bool show = command != SW_HIDE;
    if (show != row->visible)
        platform::detail::SetVisible(row->id, show);
    // row was read before the write, so this is the earlier visibility, not the new one.
    return row->visible ? TRUE : FALSE;
}

BOOL SetWindowTextW(HWND window, LPCWSTR text) {
    if (!platform::detail::RowOf(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // SetTitle also clears the claimed mark, so a plain text change gives up a title won through
    // SetWindowTextUniqueW, and it does not look for other holders of the new one.
    return platform::detail::SetTitle(WindowId(window), text ? text : L"") ? TRUE : FALSE;
}

int GetWindowTextW(HWND window, LPWSTR text, int maxCount) {
    auto row = platform::detail::RowOf(window);
    if (!row) {
        // The buffer is emptied on failure too, so a caller that ignores the result does not read
        // stale text.
        if (text && maxCount > 0)
            text[0] = L'\0';
        if (window != platform::detail::kDesktop)
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return platform::CopyText(row->title, text, maxCount);
}

// The terminator is not counted, so a buffer for GetWindowTextW needs one more. An unknown window
// and an empty title both give 0, with no error set.
int GetWindowTextLengthW(HWND window) {
    auto row = platform::detail::RowOf(window);
    return row ? static_cast<int>(row->title.size()) : 0;
}

int GetClassNameW(HWND window, LPWSTR className, int maxCount) {
    if (window == platform::detail::kDesktop)
        return platform::CopyText(L"#32769", className, maxCount);
    auto row = platform::detail::RowOf(window);
    if (!row) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return platform::CopyText(row->className, className, maxCount);
}

// Null stands both for a top-level window and for a handle with no live row; no error tells them
// apart.
HWND GetParent(HWND window) {
    auto row = platform::detail::RowOf(window);
    return row && row->parent ? WindowHandle(row->parent) : nullptr;
}

HWND GetWindow(HWND window, UINT command) {
    platform::detail::WindowDevice();
    if (window == platform::detail::kDesktop) {
        if (command != GW_CHILD)
            return nullptr;
        auto top = platform::detail::ChildRows(0);
        // ChildRows sorts by descending z, so the front row is the topmost.
        return top.empty() ? nullptr : WindowHandle(top.front().id);
    }
    auto row = platform::detail::RowOf(window);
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
    // Siblings are searched from the z just read: among z 7, 4 and 2, GW_HWNDNEXT from 4 finds 2
    // and GW_HWNDPREV finds 7. No neighbour and an unsupported command both come back as 0.
    std::int64_t id = platform::detail::SiblingId(*row, command);
    return id ? WindowHandle(id) : nullptr;
}

HWND GetDesktopWindow() {
    return platform::detail::kDesktop;
}

// Searches top-level windows only, topmost first, so the highest match wins. A null argument
// matches anything; with both null the topmost window is returned.
HWND FindWindowW(LPCWSTR className, LPCWSTR windowName) {
    if (!platform::detail::WindowDevice())
        return nullptr;
    // As on the platform, both are compared without regard to case.
    std::wstring wantClass = className ? platform::FoldCase(className) : L"";
    std::wstring wantTitle = windowName ? platform::FoldCase(windowName) : L"";
    for (const auto& row : platform::detail::ChildRows(0)) {
        if (className && platform::FoldCase(row.className) != wantClass)
            continue;
        if (windowName && platform::FoldCase(row.title) != wantTitle)
            continue;
        return WindowHandle(row.id);
    }
    return nullptr;
}

// FALSE means a null callback or one that stopped the walk. A handle passed late in the walk may
// belong to a window that an earlier call destroyed.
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
    return TRUE;
}

DWORD GetWindowThreadProcessId(HWND window, DWORD* processId) {
    auto row = platform::detail::RowOf(window);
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

// No foreground is stored anywhere: raising a window gives it the highest z, and
// GetForegroundWindow derives its answer from that order. Visibility is left alone, so a hidden
// window raised here is still passed over there.
BOOL SetForegroundWindow(HWND window) {
    auto given = reinterpret_cast<std::uintptr_t>(window);
    // The low bit is a flag and is cleared before the lookup: 0x105 means window 0x104 with the
    // flag set.
    bool mostRecent = given & 1;
    auto row = platform::detail::RowOf(reinterpret_cast<HWND>(given & ~std::uintptr_t{1}));
    if (!row) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // The foreground is a top-level window: a child brings its top-level window forward.
    while (row && row->parent)
        row = platform::detail::FindRow(row->parent);
    // An ancestor may vanish during the climb, leaving no top-level window to raise.
    if (!row)
        return FALSE;
    if (mostRecent) {
        // The shell's "handle OR 1": the owner's most recent visible top-level window instead.
        for (const auto& candidate : platform::detail::ChildRows(0)) {
            // The start time is compared as well because a process id can be reused. If the owner
            // has no visible top-level window, row stays the one found by the climb.
            if (candidate.pid == row->pid && candidate.start == row->start && candidate.visible) {
                row = candidate;
                break;
            }
        }
    }
    platform::detail::Raise(row->id);
    // The journal gets the handle as passed, flag bit included, but the title of the window
    // actually raised.
    platform::Journal("SetForegroundWindow", platform::detail::JournalHandle(window) + " " +
                                                 platform::JournalText(row->title));
    return TRUE;
}

// The foreground is the visible top-level window with the highest z, whichever process owns it;
// null when none is visible.
HWND GetForegroundWindow() {
    if (!platform::detail::WindowDevice())
        return nullptr;
    for (const auto& row : platform::detail::ChildRows(0))
        if (row.visible)
            return WindowHandle(row.id);
    return nullptr;
}
