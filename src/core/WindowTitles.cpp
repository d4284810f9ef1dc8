#include "core/WindowTitles.h"

#include <string>

#include "platform/base/Text.h"

namespace core {

namespace {

std::wstring WholeTitle(HWND window) {
    int length = GetWindowTextLengthW(window);
    if (length <= 0)
        return {};
    std::wstring title(static_cast<std::size_t>(length) + 1, L'\0');
    int got = GetWindowTextW(window, title.data(), length + 1);
    title.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return title;
}

struct TitleSearch {
    std::wstring_view wanted;
    HWND found = nullptr;
};

BOOL MatchTitle(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<TitleSearch*>(param);
    if (WholeTitle(window) != search->wanted)
        return TRUE;
    search->found = window;
    return FALSE;
}

// The today-screen item is known by a part of its title only, in any letter case, and within
// the first 49 characters of the title.
bool IsTodayItem(HWND window) {
    wchar_t title[50] = {};
    GetWindowTextW(window, title, 50);
    return platform::FoldCase(title).find(L"mxbtoday") != std::wstring::npos;
}

// Visits window and its siblings after it, each followed by its whole subtree. Siblings are
// walked in a loop, so only the depth of the tree costs stack.
void RefreshTodayItems(HWND window) {
    for (; window; window = GetWindow(window, GW_HWNDNEXT)) {
        if (IsTodayItem(window))
            SendMessageW(window, kRefreshMessage, 0, 0);
        RefreshTodayItems(GetWindow(window, GW_CHILD));
    }
}

}  // namespace

HWND FindWindowByTitle(std::wstring_view title) {
    TitleSearch search{title};
    EnumWindows(MatchTitle, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

void BroadcastRefresh() {
    RefreshTodayItems(GetDesktopWindow());
    if (HWND tray = FindWindowByTitle(L"MXBTray"))
        SendMessageW(tray, kRefreshMessage, 0, 0);
}

}  // namespace core
