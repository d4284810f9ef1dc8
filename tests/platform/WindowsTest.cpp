// The device's window list: several real processes (the test and its peers) with windows on
// one device.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/base/ProcessIdentity.h"
#include "platform/base/Text.h"
#include "platform/storage/Journal.h"
#include "platform/windows/Windows.h"
#include "support/PeerProcess.h"
#include "support/TempDevice.h"

namespace {

using mxbtest::PeerProcess;
using mxbtest::TempDevice;

// Reads a title of any process's window as UTF-8. The buffer holds 299 characters and the NUL, so
// a longer title comes back cut.
std::string Title(HWND window) {
    wchar_t text[300];
    GetWindowTextW(window, text, 300);
    return platform::ToUtf8(text);
}

// Without a parent the window is top-level; with one, WS_CHILD is added, so a caller can't get a
// child by forgetting the style. A style of 0 makes a hidden window. The default class isn't
// registered here, which the device allows.
HWND Make(const wchar_t* title, HWND parent = nullptr, DWORD style = WS_VISIBLE,
          const wchar_t* cls = L"TestWindow") {
    return CreateWindowExW(0, cls, title, style | (parent ? WS_CHILD : 0), 0, 0, 10, 10, parent,
                           nullptr, nullptr, nullptr);
}

std::vector<std::string> TopLevelTitles() {
    std::vector<std::string> titles;
    // The lambda captures nothing, as it must to convert to a plain callback pointer, so the
    // vector travels through the LPARAM. Returning TRUE keeps the enumeration going to the last
    // window.
    EnumWindows(
        [](HWND window, LPARAM param) {
            reinterpret_cast<std::vector<std::string>*>(param)->push_back(Title(window));
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&titles));
    return titles;
}

// The walk the refresh broadcast makes: depth first from the desktop, first child then each
// next sibling.
void Walk(HWND window, std::vector<std::string>& into) {
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        // The title goes in before the recursion, so a parent stands ahead of its children in the
        // result.
        into.push_back(Title(child));
        Walk(child, into);
    }
}

TEST(WindowListTest, CreationAndForegroundDecideTheOrderAcrossProcesses) {
    TempDevice device;
    HWND first = Make(L"First");
    PeerProcess peer({"window", "Second", "window", "Third", "loop"});
    // Without this wait the peer might still be making its windows when Fourth is made, and the
    // order expected below would depend on timing.
    peer.WaitFor("ready");
    HWND fourth = Make(L"Fourth");
    ASSERT_TRUE(first && fourth);
    // A new window goes on top whichever process makes it, so the list runs from the newest to the
    // oldest.
    EXPECT_EQ(TopLevelTitles(), (std::vector<std::string>{"Fourth", "Third", "Second", "First"}));

    HWND second = peer.Window("Second");
    ASSERT_TRUE(SetForegroundWindow(second));
    // Only Second moves, to the top; the other three keep their order among themselves.
    EXPECT_EQ(TopLevelTitles(), (std::vector<std::string>{"Second", "Fourth", "Third", "First"}));
    EXPECT_EQ(GetForegroundWindow(), second);
    // Reading from 0 gives the whole journal, and its last line must be the foreground change: the
    // enumeration and GetForegroundWindow in between are expected to leave no line of their own.
    auto journal = platform::ReadJournal(0);
    ASSERT_FALSE(journal.empty());
    // "0x", eight hex digits and the NUL take 11 of the 16 places.
    char handle[16];
    std::snprintf(handle, sizeof handle, "0x%08lX",
                  static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(second)));
    EXPECT_EQ(journal.back().operation, "SetForegroundWindow");
    EXPECT_EQ(journal.back().arguments, std::string(handle) + " \"Second\"");

    // The owners as the list records them.
    DWORD pid = 0;
    GetWindowThreadProcessId(second, &pid);
    EXPECT_EQ(static_cast<pid_t>(pid), peer.Pid());
    GetWindowThreadProcessId(first, &pid);
    EXPECT_EQ(static_cast<pid_t>(pid), getpid());
    // Handles are multiples of 4, so the low bits are free to carry a mark; the next test sets the
    // lowest one.
    for (const auto& info : platform::ListWindows())
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(info.handle) % 4, 0u)
            << platform::ToUtf8(info.title);
}

TEST(WindowListTest, TheShellsOddHandleBringsTheOwnersMostRecentWindow) {
    TempDevice device;
    PeerProcess peer({"window", "Main", "window", "Popup", "loop"});
    peer.WaitFor("ready");
    HWND main = peer.Window("Main");
    HWND popup = peer.Window("Popup");
    HWND mine = Make(L"Mine");
    // With the low bit set, the handle stands for its owner rather than for the window. Main's odd
    // handle therefore raises Popup, which the same process made later, while the plain handle
    // further down raises Main itself.
    auto odd = reinterpret_cast<HWND>(reinterpret_cast<std::uintptr_t>(main) | 1);
    ASSERT_TRUE(SetForegroundWindow(odd));
    EXPECT_EQ(GetForegroundWindow(), popup);
    ASSERT_TRUE(SetForegroundWindow(main));
    EXPECT_EQ(GetForegroundWindow(), main);
    ASSERT_TRUE(
        SetForegroundWindow(reinterpret_cast<HWND>(reinterpret_cast<std::uintptr_t>(mine) | 1)));
    EXPECT_EQ(GetForegroundWindow(), mine);
}

TEST(WindowListTest, FindWindowLooksAtTopLevelWindowsOnly) {
    TempDevice device;
    PeerProcess peer({"window", "Bluetooth Console", "loop"});
    peer.WaitFor("ready");
    HWND tray = peer.Window("Bluetooth Console");
    // Both Dialog windows are made with style 0, so they are hidden; FindWindowW must find them
    // all the same.
    HWND older = Make(L"MXBWnd", nullptr, 0, L"Dialog");
    HWND newer = Make(L"MXBWnd", nullptr, 0, L"Dialog");
    HWND child = Make(L"Inner", newer);
    ASSERT_TRUE(older && newer && child);
    struct Case {
        const wchar_t* cls;
        const wchar_t* title;
        HWND expected;
        const char* why;
    };
    // The last row expects newer, not Inner, although Inner was made after it: children don't take
    // part, and newer is the last top-level window made.
    const Case cases[] = {
        {L"PeerWindow", L"Bluetooth Console", tray, "both given, another process's window"},
        {L"peerwindow", L"BLUETOOTH console", tray, "both compared without regard to case"},
        {nullptr, L"Bluetooth Console", tray, "no class: any class"},
        {L"PeerWindow", nullptr, tray, "no title: any title"},
        {L"Dialog", L"Bluetooth Console", nullptr, "the class does not match"},
        {nullptr, L"Bluetooth", nullptr, "a part of the title is not the title"},
        {nullptr, L"MXBWnd", newer, "two with the title: the upper one"},
        {nullptr, L"Inner", nullptr, "a child window is not found"},
        {nullptr, nullptr, newer, "neither given: the topmost window"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(FindWindowW(c.cls, c.title), c.expected);
    }
}

TEST(WindowListTest, TheTreeWalksAcrossProcessesTopToBottom) {
    TempDevice device;
    // The today-screen stand-in: a child of another process's window.
    PeerProcess host({"window", "Desktop Host", "loop"});
    host.WaitFor("ready");
    HWND hostWindow = host.Window("Desktop Host");
    // Lower is made before upper because a new child goes on top of its siblings, just as
    // top-level windows do.
    HWND lower = Make(L"Item MXBToday lower", hostWindow);
    HWND upper = Make(L"Item MXBToday upper", hostWindow);
    HWND grandchild = Make(L"Deep", lower);
    HWND tray = Make(L"MXBTray");
    ASSERT_TRUE(lower && upper && grandchild && tray);

    std::vector<std::string> walked;
    Walk(GetDesktopWindow(), walked);
    // MXBTray comes first as the newest top-level window. Below the host, upper precedes lower,
    // and Deep follows lower at once because the walk finishes a window's children before it goes
    // to the next sibling.
    EXPECT_EQ(walked, (std::vector<std::string>{"MXBTray", "Desktop Host", "Item MXBToday upper",
                                                "Item MXBToday lower", "Deep"}));
    EXPECT_EQ(GetParent(lower), hostWindow);
    // A top-level window reports no parent, not the desktop, although the walk reaches it as the
    // desktop's child.
    EXPECT_EQ(GetParent(hostWindow), nullptr);
    EXPECT_EQ(GetWindow(lower, GW_HWNDPREV), upper);
    EXPECT_EQ(GetWindow(lower, GW_HWNDFIRST), upper);
    EXPECT_EQ(GetWindow(upper, GW_HWNDLAST), lower);
    EXPECT_EQ(GetWindow(GetDesktopWindow(), GW_HWNDNEXT), nullptr);

    std::vector<std::string> listed;
    for (const auto& info : platform::ListWindows())
        listed.push_back(platform::ToUtf8(info.title));
    // ListWindows must give the same order as the walk through GetWindow, children included.
    EXPECT_EQ(listed, walked);

    // Visible means visible up to the top.
    ShowWindow(lower, SW_HIDE);
    // The grandchild was never hidden itself; it stops being visible because its parent is. Its
    // parent's sibling is not affected.
    EXPECT_FALSE(IsWindowVisible(grandchild));
    EXPECT_TRUE(IsWindowVisible(upper));
}

TEST(WindowListTest, WindowsOfAKilledProcessVanishWithWhatHangsBelowThem) {
    TempDevice device;
    PeerProcess peer({"window", "Doomed", "loop"});
    peer.WaitFor("ready");
    HWND doomed = peer.Window("Doomed");
    // Below belongs to this process, which lives on, yet it has to vanish along with the parent
    // that the killed process owned.
    HWND below = Make(L"Below", doomed);
    HWND mine = Make(L"Mine");
    ASSERT_TRUE(IsWindow(doomed) && IsWindow(below));
    peer.Kill();

    EXPECT_EQ(FindWindowW(nullptr, L"Doomed"), nullptr);
    EXPECT_FALSE(IsWindow(doomed));
    EXPECT_FALSE(IsWindow(below));
    EXPECT_TRUE(IsWindow(mine));
    // A result of 0 alone doesn't show a failure, since a live window may answer 0 too; the last
    // error tells the two apart.
    EXPECT_EQ(SendMessageW(doomed, 0x500, 1, 2), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    for (const auto& info : platform::ListWindows())
        EXPECT_NE(info.pid, static_cast<long>(peer.Pid()));
}

TEST(WindowListTest, AWindowOfAnEarlierProcessWithTheSamePidIsNotLive) {
    TempDevice device;
    HWND mine = Make(L"Mine");
    ASSERT_TRUE(mine);
    // A row such as an ended process leaves behind when the host gave its pid to this one.
    auto& db = device.Device().Db();
    // The row has this process's pid but a start time one less than its own, so only the pair of
    // both values shows that its owner is gone. It is marked visible and given a z of 1000, so
    // neither of these would keep it out of the results.
    ASSERT_TRUE(db.Write([&] {
        return db
            .Prepare(
                "INSERT INTO windows(pid, pid_start, class, title, parent, visible, left, top, "
                "right, "
                "bottom, z) VALUES(?, ?, 'Old', 'Left behind', 0, 1, 0, 0, 0, 0, 1000)")
            .Bind(1, static_cast<std::int64_t>(getpid()))
            .Bind(2, static_cast<std::int64_t>(platform::OwnStartTime() - 1))
            .Run();
    }));
    EXPECT_EQ(FindWindowW(nullptr, L"Left behind"), nullptr);
    EXPECT_EQ(TopLevelTitles(), std::vector<std::string>{"Mine"});
}

TEST(WindowListTest, TextsAreCopiedAsFarAsTheBufferGoesAndKeptWhole) {
    TempDevice device;
    std::wstring longTitle(700, L'x');
    longTitle += L"end";
    HWND window = Make(longTitle.c_str());
    ASSERT_TRUE(window);
    // 700 times x and the three letters of "end" make 703; the length leaves out the NUL.
    EXPECT_EQ(GetWindowTextLengthW(window), 703);
    struct Case {
        int maxCount;
        int copied;
        const char* why;
    };
    // The count passed in includes the NUL, the count returned does not: 50 gives 49 characters,
    // and 800 gives all 703.
    const Case cases[] = {
        {0, 0, "no room at all: nothing is written"},
        {1, 0, "room for the NUL only"},
        {50, 49, "the 49 characters the title test reads"},
        {800, 703, "the whole title, longer than a path"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The filler shows whether the call wrote anything: with a count of 0 the first # must
        // still be there. The buffer is one longer than the largest count used.
        std::vector<wchar_t> buf(801, L'#');
        EXPECT_EQ(GetWindowTextW(window, buf.data(), c.maxCount), c.copied);
        if (c.maxCount > 0) {
            EXPECT_EQ(buf[static_cast<std::size_t>(c.copied)], L'\0');
            EXPECT_EQ(std::wstring(buf.data()),
                      longTitle.substr(0, static_cast<std::size_t>(c.copied)));
        } else {
            EXPECT_EQ(buf[0], L'#');
        }
    }
    wchar_t cls[32];
    EXPECT_EQ(GetClassNameW(window, cls, 32), 10);
    EXPECT_EQ(std::wstring(cls), L"TestWindow");
    ASSERT_TRUE(SetWindowTextW(window, L"Renamed"));
    EXPECT_EQ(Title(window), "Renamed");
}

TEST(WindowListTest, AClaimedTitleIsHeldByOneWindow) {
    TempDevice device;
    struct Case {
        const char* why;
        std::vector<const wchar_t*> before;  // windows made before the claimer, their titles
        bool claimedBefore;                  // the last of them claimed its title
        std::vector<const wchar_t*> after;   // windows made after the claimer
        bool childCarries;                   // a child of the claimer carries the title
        bool wins;
    };
    // Without a claim, a window with the title blocks the claimer only if it is older; a newer one
    // or a child does not.
    const Case cases[] = {
        {"nobody has it", {L"Other"}, false, {}, false, true},
        {"an older window carries it", {L"Claimed"}, false, {}, false, false},
        {"an older window claimed it", {L"Claimed"}, true, {}, false, false},
        {"a newer window carries it without a claim", {}, false, {L"Claimed"}, false, true},
        {"only a child window carries it", {}, false, {}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        std::wstring title = L"Claimed";
        std::vector<HWND> made;
        for (const wchar_t* t : c.before)
            made.push_back(Make(t));
        // The claim is made for the last window of the before list, so a row that sets this flag
        // needs at least one window there.
        if (c.claimedBefore) {
            ASSERT_TRUE(platform::SetWindowTextUniqueW(made.back(), title.c_str()));
        }
        // The claimer starts without a title, so that a lost claim can be seen to leave its title
        // empty.
        HWND claimer = Make(L"");
        if (c.childCarries)
            made.push_back(Make(title.c_str(), claimer));
        for (const wchar_t* t : c.after)
            made.push_back(Make(t));
        EXPECT_EQ(platform::SetWindowTextUniqueW(claimer, title.c_str()) != FALSE, c.wins);
        if (!c.wins) {
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
        }
        EXPECT_EQ(Title(claimer), c.wins ? "Claimed" : "");
        // The windows of a row are destroyed before the next row, or a leftover "Claimed" would
        // decide its outcome.
        DestroyWindow(claimer);
        for (HWND w : made)
            DestroyWindow(w);
    }
}

// The parameter is the command word that the peers get: "claim" for windows made untitled,
// "reclaim" for windows made with the title already.
class TitleRaceTest : public ::testing::TestWithParam<const char*> {};

TEST_P(TitleRaceTest, OfManyProcessesClaimingAtOnceExactlyOneWins) {
    TempDevice device;
    std::string go = (device.Folder() / "go").string();
    std::vector<std::unique_ptr<PeerProcess>> peers;
    // Each peer is told to await the go file before it claims. It is written only once all six
    // have been started; otherwise the first could be done before the last began, and there would
    // be no race.
    for (int i = 0; i < 6; ++i)
        peers.push_back(std::make_unique<PeerProcess>(
            std::vector<std::string>{"await", go, GetParam(), "MXBWnd", "loop"}));
    mxbtest::WriteHostFile(go, "");
    int winners = 0;
    HWND winner = nullptr;
    for (auto& peer : peers) {
        // An answer is read from each peer, winner or not, so the count is checked only after all
        // the claims have been decided.
        std::string line = peer->WaitFor("claim MXBWnd");
        if (line == "claim MXBWnd won") {
            ++winners;
            // The peer's window is looked up by the title it was made with, which is empty for
            // "claim".
            winner = peer->Window(std::string(GetParam()) == "claim" ? "" : "MXBWnd");
        }
    }
    EXPECT_EQ(winners, 1);
    // In the other case each peer's window already carried the title when it was made, so a search
    // by title need not lead to the winner.
    if (std::string(GetParam()) == "claim") {
        EXPECT_EQ(FindWindowW(nullptr, L"MXBWnd"), winner);
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, TitleRaceTest, ::testing::Values("claim", "reclaim"),
                         [](const auto& instance) {
                             // GoogleTest wants such names to be made of letters and digits, and
                             // they become part of the test's full name.
                             return std::string(instance.param) == "claim" ? "MadeUntitled"
                                                                           : "MadeWithTheTitle";
                         });

// An answer of -1 to WM_CREATE makes CreateWindowExW give up the window and return null; other
// messages get 0.
LRESULT RefuseCreation(HWND, UINT message, WPARAM, LPARAM) {
    return message == WM_CREATE ? -1 : 0;
}

TEST(WindowListTest, ClassesAndTheirProcedures) {
    TempDevice device;
    WNDCLASSW refusing{};
    refusing.lpfnWndProc = RefuseCreation;
    refusing.lpszClassName = L"Refusing";
    EXPECT_NE(RegisterClassW(&refusing), 0);
    WNDCLASSW again = refusing;
    again.lpszClassName = L"REFUSING";
    EXPECT_EQ(RegisterClassW(&again), 0) << "class names are compared without regard to case";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));

    // The class was registered as "Refusing" and is asked for as "refusing", so the null also
    // shows that creation finds the procedure without regard to case.
    EXPECT_EQ(Make(L"Refused", nullptr, WS_VISIBLE, L"refusing"), nullptr);
    EXPECT_EQ(FindWindowW(nullptr, L"Refused"), nullptr)
        << "a window whose WM_CREATE says -1 is not made";

    // A class nobody registered still gives a window. It has no procedure, so a message to it
    // comes back as 0.
    HWND plain = Make(L"No procedure", nullptr, WS_VISIBLE, L"Unregistered");
    ASSERT_TRUE(plain);
    EXPECT_EQ(SendMessageW(plain, 0x500, 1, 2), 0);

    PeerProcess peer({"window", "Foreign", "loop"});
    peer.WaitFor("ready");
    HWND foreign = peer.Window("Foreign");
    // Only the process that owns a window may destroy it; a refused call must leave the window
    // alive.
    EXPECT_FALSE(DestroyWindow(foreign));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_TRUE(IsWindow(foreign));
    // The value is a multiple of 4, as a real handle is, so it is refused because no such window
    // exists and not because of its form.
    EXPECT_EQ(Make(L"Orphan", reinterpret_cast<HWND>(0x7FFFFFF0)), nullptr)
        << "a parent that is no window";
}

}  // namespace
