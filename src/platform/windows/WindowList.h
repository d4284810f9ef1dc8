// The device's window list in device.db: one row per window of every live process. Rows of
// processes that ended are removed by whoever reads the list and finds them (a process that is
// killed cannot remove its own), together with any windows of other processes below them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/windows/Windows.h"
#include "platform/windows/WindowsInternal.h"

namespace platform::detail {

struct WindowRow {
    std::int64_t id = 0;
    long pid = 0;
    std::uint64_t start = 0;
    std::wstring className;
    std::wstring title;
    std::int64_t parent = 0;  // 0: top-level
    bool visible = false;
    bool claimed = false;
    RECT rect{};
    std::int64_t z = 0;
};

// Enters a window of this process on top of its siblings; its id, 0 on failure.
std::int64_t InsertWindow(const std::wstring& className, const std::wstring& title,
                          std::int64_t parent, bool visible, const RECT& rect);
// The row of a live window.
std::optional<WindowRow> FindRow(std::int64_t id);
inline std::optional<WindowRow> RowOf(HWND window) {
    return FindRow(WindowId(window));
}
// Every live window, in no particular order.
std::vector<WindowRow> LiveRows();
// The children of a window (0: the top-level windows), top to bottom.
std::vector<WindowRow> ChildRows(std::int64_t parent);
// GW_HWNDFIRST, GW_HWNDLAST, GW_HWNDNEXT, GW_HWNDPREV among the window's siblings.
std::int64_t SiblingId(const WindowRow& of, UINT command);
// A window and everything below it, the window first, then level by level.
std::vector<WindowRow> Subtree(std::int64_t id);
// Removes a window and everything below it, in one step.
bool DeleteSubtree(std::int64_t id);
bool SetTitle(std::int64_t id, const std::wstring& title);
// SetWindowTextUniqueW's claim; false when another window holds the title.
bool ClaimTitle(std::int64_t id, const std::wstring& title);
bool SetVisible(std::int64_t id, bool visible);
bool SetRect(std::int64_t id, const RECT& rect);
bool Raise(std::int64_t id);
// Removes this process's windows (at its end).
void DeleteOwnRows();

}  // namespace platform::detail
