// Finding windows by title and telling the today item and the tray to redraw, over the device's
// real window list.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/WindowTitles.h"
#include "support/TempDevice.h"

using namespace core;

namespace {

// A window procedure is a plain function without access to the fixture, so the messages collect in
// this one list. It outlives each test, which is why SetUp empties it.
std::vector<std::pair<HWND, UINT>>& Received() {
    static std::vector<std::pair<HWND, UINT>> received;
    return received;
}

// Only a refresh with both parameters zero is recorded; one sent with other parameters counts as
// not received and fails the comparison in the tests.
LRESULT RecordingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kRefreshMessage && wParam == 0 && lParam == 0)
        Received().emplace_back(window, message);
    return 0;
}

// The device is a member, so it exists before SetUp registers the class and until TearDown has
// destroyed the windows.
class WindowTitlesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Received().clear();
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = RecordingProcedure;
        windowClass.lpszClassName = L"RecordingWindow";
        RegisterClassW(&windowClass);
    }
    void TearDown() override {
        // A child can only be made after its parent, so going backwards destroys each child before
        // its parent and no handle is destroyed twice.
        for (auto it = windows_.rbegin(); it != windows_.rend(); ++it)
            DestroyWindow(*it);
    }

    HWND Make(const std::wstring& title, HWND parent = nullptr) {
        // A window with a parent is a child window; one without is a popup and therefore
        // top-level, which is the difference that the lookup and the tray rule depend on.
        HWND window =
            CreateWindowExW(0, L"RecordingWindow", title.c_str(), parent ? WS_CHILD : WS_POPUP, 0,
                            0, 10, 10, parent, nullptr, nullptr, nullptr);
        // An ASSERT would need a function that returns void, so a failure is only noted here and
        // the null handle is still returned.
        EXPECT_NE(window, nullptr)
            << "cannot make a window titled " << title.size() << " characters";
        windows_.push_back(window);
        return window;
    }

    // A set drops repeats, so a window told twice looks the same as one told once; the test
    // compares the length of the raw list as well.
    std::set<HWND> Refreshed() const {
        std::set<HWND> windows;
        for (auto& [window, message] : Received())
            windows.insert(window);
        return windows;
    }

    mxbtest::TempDevice device_;
    std::vector<HWND> windows_;
};

TEST_F(WindowTitlesTest, FindsTheTopmostTopLevelWindowWithTheWholeTitle) {
    HWND older = Make(L"MXBWnd");
    HWND newer = Make(L"MXBWnd");
    Make(L"MXBWnd2");
    Make(L"MXB");
    HWND parent = Make(L"Parent");
    Make(L"MXBMenu", parent);
    struct Case {
        const char* rule;
        std::wstring title;
        HWND expected;
    };
    // The newer window was made last and so lies above the older one. The longer title MXBWnd2 is
    // made after both, so a comparison by prefix would return that window instead.
    const Case cases[] = {
        {"of two windows with the title, the one on top", L"MXBWnd", newer},
        {"a title that only starts like another is no match", L"MXBW", nullptr},
        {"letter case counts", L"mxbwnd", nullptr},
        {"child windows are not looked at", L"MXBMenu", nullptr},
        {"no window at all", L"MXBGraph", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        EXPECT_EQ(FindWindowByTitle(c.title), c.expected);
    }
    SetForegroundWindow(older);
    EXPECT_EQ(FindWindowByTitle(L"MXBWnd"), older) << "the enumeration follows the z-order";
}

TEST_F(WindowTitlesTest, RefreshReachesTodayItemsAtAnyDepthAndTheExactTray) {
    HWND shell = Make(L"Desktop shell");
    HWND today = Make(L"Today screen", shell);
    // The letters looked for are 8 long: after 41 x they end at character 49 and are still read,
    // after 42 they end at 50 and the last one is lost. The today items match by part of the title
    // in either case, the tray only by its whole title.
    std::set<HWND> expected = {
        Make(L"my MXBTODAY item"),                   // capitals, text around
        Make(L"MxbToday", today),                    // a grandchild
        Make(std::wstring(41, L'x') + L"mxbtoday"),  // ends at the 49th character
        Make(L"MXBTray"),
    };
    Make(L"MXB Today");                          // a blank splits the letters
    Make(std::wstring(42, L'x') + L"mxbtoday");  // beyond the 49 characters read
    Make(L"MXBTray2");                           // not exactly the tray
    Make(L"MXBTray", shell);                     // the tray is a top-level window
    BroadcastRefresh();
    EXPECT_EQ(Refreshed(), expected);
    EXPECT_EQ(Received().size(), expected.size()) << "each receiver is told once";
}

// With no matching window the broadcast has to return normally, and the unrelated window must not
// be told.
TEST_F(WindowTitlesTest, NoReceiversIsNormal) {
    Make(L"Something else");
    BroadcastRefresh();
    EXPECT_TRUE(Received().empty());
}

}  // namespace
