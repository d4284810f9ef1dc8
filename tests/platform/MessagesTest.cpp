// Window messages: within the process (procedures, the thread's queue, dialogs) and between
// real processes (the test and its peers) through their endpoints.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/base/Text.h"
#include "platform/storage/Journal.h"
#include "platform/windows/Windows.h"
#include "support/LoopWatchdog.h"
#include "support/PeerProcess.h"
#include "support/TempDevice.h"

namespace {

using mxbtest::PeerProcess;
using mxbtest::TempDevice;

// One message as Recorder or DialogProcedure got it. DialogProcedure stores 0 for wParam.
struct Received {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
// Global because a window procedure is a plain function that cannot reach the fixture. It outlives
// a test, so SetUp clears it, and tests that count in several stages clear it again between them.
std::vector<Received> received;

// Records what it gets; answers 0x500 with wParam + lParam, like the peer's windows.
LRESULT Recorder(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Creation and destruction are left out, so making or destroying a window does not change the
    // counts that tests check.
    if (message == WM_CREATE || message == WM_DESTROY)
        return 0;
    received.push_back({window, message, wParam, lParam});
    return message == 0x500 ? static_cast<LRESULT>(wParam) + lParam : 0;
}

// Gives each test its own device, an empty record and the Recorder class. The device is a member,
// so it exists before SetUp registers the class and until after the test body ends.
class MessagesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        received.clear();
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = Recorder;
        windowClass.lpszClassName = L"Recorder";
        ASSERT_NE(RegisterClassW(&windowClass), 0);
    }
    HWND Make(const wchar_t* title) {
        return CreateWindowExW(0, L"Recorder", title, WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr,
                               nullptr, nullptr);
    }
    // Gives the arguments of one operation's lines, in journal order. The journal is shared with
    // the peers, so their lines are included; a test that needs one process's lines must filter by
    // pid itself.
    std::vector<std::string> JournalOf(const std::string& operation) {
        std::vector<std::string> lines;
        for (const auto& line : platform::ReadJournal(0))
            if (line.operation == operation)
                lines.push_back(line.arguments);
        return lines;
    }
    TempDevice device_;
};

// Spells a handle the way the journal does: eight uppercase hex digits, so 0x1A2B becomes
// 0x00001A2B.
std::string HandleText(HWND window) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08lX",
                  static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(window)));
    return buf;
}

TEST_F(MessagesTest, SentMessagesReachAnotherProcessAndBringItsAnswer) {
    PeerProcess peer({"window", "Target", "loop"});
    peer.WaitFor("ready");
    HWND target = peer.Window("Target");
    struct Case {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        LRESULT expected;
        const char* why;
    };
    // The third sum is 4294967294; cut to a signed 32-bit value on its way back it would arrive as
    // -2.
    const Case cases[] = {
        {0x500, 5, 7, 12, "the procedure's answer comes back"},
        {0x500, 0, -9, -9, "a negative answer keeps its sign"},
        {0x500, 0x7FFFFFFF, 0x7FFFFFFF, 0xFFFFFFFEll, "wider than 32 bits"},
        {0x600, 1, 1, 0, "a message the window does not handle"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(SendMessageW(target, c.message, c.wParam, c.lParam), c.expected);
    }
    // Sent synchronously: the receiver has handled each one before the call returned.
    EXPECT_EQ(peer.WaitFor("answer Target 0x600"), "answer Target 0x600 0");
    auto lines = JournalOf("SendMessageW");
    ASSERT_EQ(lines.size(), 4u);
    // The journal spells the message in hex but the parameters in decimal, and lParam keeps its
    // sign, as the next line shows with -9.
    EXPECT_EQ(lines[0], HandleText(target) + " \"Target\" 0x500 5 7");
    EXPECT_EQ(lines[1], HandleText(target) + " \"Target\" 0x500 0 -9");
}

TEST_F(MessagesTest, MessagesToTheProcesssOwnWindowsAreHandledAtOnceAndNotJournalled) {
    HWND own = Make(L"Own");
    ASSERT_TRUE(own);
    EXPECT_EQ(SendMessageW(own, 0x500, 2, 3), 5);
    ASSERT_EQ(received.size(), 1u) << "sent: the procedure ran inside the call";
    EXPECT_TRUE(PostMessageW(own, 0x401, 0, 0));
    EXPECT_EQ(received.size(), 1u) << "posted: waits in the queue";
    MSG m;
    ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
    // Taking the message from the queue does not run the procedure; dispatching it does, and the
    // count goes to two.
    DispatchMessageW(&m);
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[1].message, 0x401u);
    // Journal lines are written for messages that leave the process; these two stayed inside it.
    EXPECT_TRUE(JournalOf("SendMessageW").empty());
    EXPECT_TRUE(JournalOf("PostMessageW").empty());
}

TEST_F(MessagesTest, TheSenderServesItsOwnWindowsWhileItWaits) {
    HWND mine = Make(L"Mine");
    PeerProcess peer({"window", "Caller", "loop"});
    peer.WaitFor("ready");
    // The peer calls back into this process before it answers: 20 + 22 from here, + 1000 there.
    EXPECT_EQ(SendMessageW(peer.Window("Caller"), 0x501, reinterpret_cast<WPARAM>(mine), 0), 1042);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].message, 0x500u);

    // A message posted to this process meanwhile waits in the queue: only sent ones are served.
    received.clear();
    EXPECT_EQ(SendMessageW(peer.Window("Caller"), 0x504, reinterpret_cast<WPARAM>(mine), 0), 3);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].message, 0x500u);
    MSG m;
    // The 0x505 was not handled during the wait, yet it was not lost: it is still there for the
    // window once the send has returned.
    ASSERT_TRUE(PeekMessageW(&m, mine, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, 0x505u);
}

// A window procedure that writes to the journal. It runs while the sender waits inside
// SendMessageW, so its line is written with the sender's batch still open.
LRESULT Writer(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != 0x500)
        return 0;
    platform::Journal("TestWrite", "inside the batch");
    return static_cast<LRESULT>(wParam) + lParam;
}

TEST_F(MessagesTest, ASenderInAWriteBatchLetsTheReceiverWrite) {
    WNDCLASSW c{};
    c.lpfnWndProc = Writer;
    c.lpszClassName = L"Writer";
    ASSERT_NE(RegisterClassW(&c), 0);
    HWND mine =
        CreateWindowExW(0, L"Writer", L"Mine", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    PeerProcess peer({"window", "Caller", "loop"});
    peer.WaitFor("ready");
    {
        // Both processes write to the same database. If the batch kept it locked during the wait,
        // the peer could not write its lines and would never get to its answer, which the sender
        // is waiting for.
        platform::WriteBatch batch;
        platform::Journal("TestWrite", "before the send");
        // The peer writes while this process waits: before it calls back into the batch's
        // process, and again after the callback wrote into the batch.
        EXPECT_EQ(SendMessageW(peer.Window("Caller"), 0x506, reinterpret_cast<WPARAM>(mine), 0),
                  1042);
    }
    std::vector<std::string> peerLines;
    for (const auto& line : platform::ReadJournal(0))
        if (line.pid == peer.Pid())
            peerLines.push_back(line.operation + " " + line.arguments);
    ASSERT_EQ(peerLines.size(), 2u);
    EXPECT_EQ(peerLines[0], "SendMessageW " + HandleText(mine) + " \"Mine\" 0x500 20 22");
    EXPECT_EQ(peerLines[1], "PostMessageW " + HandleText(mine) + " \"Mine\" 0x507 0 0");
    // Both of this process's lines are kept: the one before the send, and the one Writer added
    // during the callback.
    EXPECT_EQ(JournalOf("TestWrite").size(), 2u);
}

TEST_F(MessagesTest, TwoProcessesSendingToEachOtherAtOnceDoNotDeadlock) {
    PeerProcess left({"window", "Left", "loop"});
    PeerProcess right({"window", "Right", "loop"});
    left.WaitFor("ready");
    right.WaitFor("ready");
    HWND l = left.Window("Left");
    HWND r = right.Window("Right");
    // Each one sends to the other, which calls back into the first while that one waits.
    ASSERT_TRUE(PostMessageW(l, 0x502, reinterpret_cast<WPARAM>(r), 0));
    ASSERT_TRUE(PostMessageW(r, 0x502, reinterpret_cast<WPARAM>(l), 0));
    // In a deadlock neither peer would get as far as printing its result.
    EXPECT_EQ(left.WaitFor("result"), "result 1042");
    EXPECT_EQ(right.WaitFor("result"), "result 1042");
}

TEST_F(MessagesTest, PostedMessagesArriveInTheOrderTheyWereSent) {
    PeerProcess peer({"window", "Sink", "loop"});
    peer.WaitFor("ready");
    HWND sink = peer.Window("Sink");
    for (int i = 1; i <= 40; ++i)
        ASSERT_TRUE(PostMessageW(sink, 0x510, static_cast<WPARAM>(i), -i));
    // Must be posted last. It makes the peer quit with code 7, and messages behind it might not be
    // handled before the loop ends.
    ASSERT_TRUE(PostMessageW(sink, 0x503, 7, 0));
    EXPECT_EQ(peer.Wait(), 7) << "WM_QUIT ends the loop with its code";
    std::vector<int> order;
    for (const auto& line : peer.Lines())
        if (line.rfind("recv Sink 0x510 ", 0) == 0)
            order.push_back(std::stoi(line.substr(16)));
    std::vector<int> expected(40);
    for (int i = 0; i < 40; ++i)
        expected[static_cast<std::size_t>(i)] = i + 1;
    EXPECT_EQ(order, expected);
    EXPECT_EQ(peer.Lines().back(), "quit 7");
    // The first post had i = 1, hence the parameters 1 and -1.
    EXPECT_EQ(JournalOf("PostMessageW").front(), HandleText(sink) + " \"Sink\" 0x510 1 -1");
}

TEST_F(MessagesTest, WindowsThatAreGoneTakeNothing) {
    HWND own = Make(L"Short-lived");
    // Leaves a message waiting, so that destroying the window has something to remove from the
    // queue.
    ASSERT_TRUE(PostMessageW(own, 0x401, 0, 0));
    ASSERT_TRUE(DestroyWindow(own));
    MSG m;
    EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE))
        << "a destroyed window's messages go with it";
    struct Case {
        HWND window;
        const char* why;
    };
    const Case cases[] = {
        {own, "destroyed"},
        {reinterpret_cast<HWND>(0x7FFFFFF0), "never existed"},
        {reinterpret_cast<HWND>(0x0A), "not a window handle at all"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Clears the error left by the previous case; otherwise a send that set none would still
        // pass the check.
        SetLastError(0);
        EXPECT_EQ(SendMessageW(c.window, 0x500, 1, 1), 0);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
        EXPECT_FALSE(PostMessageW(c.window, 0x500, 1, 1));
    }
}

TEST_F(MessagesTest, TheQueueGivesMessagesByWindowRangeAndOrder) {
    HWND a = Make(L"A");
    HWND b = Make(L"B");
    // Empties the queue before filling it, because a case takes out no more than its filter
    // matches. What it leaves, WM_QUIT included, would show up in the next case.
    auto fill = [&] {
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        }
        PostMessageW(a, 0x401, 1, 0);
        PostMessageW(b, 0x402, 2, 0);
        PostMessageW(nullptr, 0x403, 3, 0);  // the thread's own
        PostMessageW(a, 0x404, 4, 0);
        PostQuitMessage(9);
    };
    // As a filter, -1 stands for messages posted with no window, whereas nullptr matches those of
    // the thread and of all its windows.
    const HWND threadOnly = reinterpret_cast<HWND>(static_cast<std::intptr_t>(-1));
    struct Case {
        HWND window;
        // Both 0 means no limit on the message number.
        UINT min, max;
        std::vector<UINT> expected;  // what repeated PM_REMOVE looks give, in order
        const char* why;
    };
    const Case cases[] = {
        {nullptr,
         0,
         0,
         {0x401, 0x402, 0x403, 0x404, WM_QUIT},
         "everything, posted first, WM_QUIT last"},
        {a, 0, 0, {0x401, 0x404}, "one window's messages; WM_QUIT is not a window's"},
        {threadOnly, 0, 0, {0x403, WM_QUIT}, "the thread's own messages"},
        {nullptr,
         0x402,
         0x403,
         {0x402, 0x403, WM_QUIT},
         "a range; WM_QUIT comes whatever the range"},
        {b, 0x401, 0x401, {}, "nothing of that window in the range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        fill();
        MSG m;
        // A case that expects nothing skips this look, and m is then not filled in; the check
        // below is therefore guarded by the same condition.
        ASSERT_TRUE(c.expected.empty() || PeekMessageW(&m, c.window, c.min, c.max, PM_NOREMOVE));
        if (!c.expected.empty()) {
            EXPECT_EQ(m.message, c.expected.front()) << "PM_NOREMOVE shows without taking";
        }
        std::vector<UINT> got;
        // WM_QUIT is handed out once and then gone, so the loop ends after it as well.
        while (PeekMessageW(&m, c.window, c.min, c.max, PM_REMOVE))
            got.push_back(m.message);
        EXPECT_EQ(got, c.expected);
    }
    MSG m;
    // The last case matched nothing and left all five entries behind. The old WM_QUIT and its code
    // 9 must go before the GetMessageW checks.
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
    PostMessageW(a, 0x401, 0, 0);
    PostQuitMessage(5);
    mxbtest::LoopWatchdog watchdog;
    // GetMessageW waits when nothing matches, where PeekMessageW returns at once. It has three
    // results: TRUE for a message, FALSE for WM_QUIT and -1 for an error, so a loop that tests
    // merely for non-zero would go on after an error.
    ASSERT_EQ(GetMessageW(&m, nullptr, 0, 0), TRUE);
    EXPECT_EQ(m.message, 0x401u);
    EXPECT_EQ(GetMessageW(&m, nullptr, 0, 0), FALSE);
    EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
    // The code given to PostQuitMessage travels in wParam.
    EXPECT_EQ(m.wParam, 5u);
    EXPECT_EQ(GetMessageW(&m, reinterpret_cast<HWND>(0x7FFFFFF0), 0, 0), -1)
        << "a filter that is no window of ours";
}

TEST_F(MessagesTest, AutomationRequestsAreAnsweredByTheWindowsOwner) {
    // The two peers are started alike except for the leading "automation" argument, so the
    // difference in their answers comes from that.
    PeerProcess automated({"automation", "window", "Automated", "loop"});
    PeerProcess plain({"window", "Plain", "loop"});
    automated.WaitFor("ready");
    plain.WaitFor("ready");
    HWND own = Make(L"Own");
    struct Case {
        HWND window;
        const char* request;
        bool ok;
        const char* answer;  // the answer, or a part of the reason
        const char* why;
    };
    const Case cases[] = {
        {automated.Window("Automated"), "list", true, "auto Automated list",
         "answered by its owner"},
        {automated.Window("Automated"), "fail", false, "asked to fail",
         "the owner's reason comes back"},
        {plain.Window("Plain"), "list", false, "no automation", "an owner without automation"},
        {own, "list", false, "no automation", "this process has none either"},
        {reinterpret_cast<HWND>(0x7FFFFFF0), "list", false, "no such window", "no window"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        auto answer = platform::RequestAutomation(c.window, c.request);
        // Stops the test on a mismatch, before value() is read from a failed answer or message()
        // from a good one.
        ASSERT_EQ(answer.ok(), c.ok);
        if (c.ok) {
            EXPECT_EQ(answer.value(), c.answer);
        } else {
            EXPECT_NE(answer.message().find(c.answer), std::string::npos) << answer.message();
        }
    }
}

// A dialog procedure returns whether it handled the message, not the answer itself. The answer to
// 0x500 goes into DWLP_MSGRESULT, and TRUE tells the dialog to use it. WM_CTLCOLORDLG is an
// exception: its return value is the answer.
INT_PTR DialogProcedure(HWND dialog, UINT message, WPARAM, LPARAM lParam) {
    received.push_back({dialog, message, 0, lParam});
    if (message == 0x500) {
        SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 77);
        return TRUE;
    }
    if (message == WM_CTLCOLORDLG)
        return 0x1234;  // a brush
    return FALSE;
}

TEST_F(MessagesTest, DialogsGetTheirParameterAndAnswerThroughTheirResult) {
    struct Case {
        DWORD style;
        bool visible;
        const char* why;
    };
    const Case cases[] = {
        {WS_POPUP | WS_CAPTION | DS_SETFONT | DS_FIXEDSYS, false, "the watcher's template: hidden"},
        {WS_POPUP | WS_VISIBLE, true, "WS_VISIBLE: shown once initialised"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The first entry must be this dialog's WM_INITDIALOG, not one from the dialog before.
        received.clear();
        DLGTEMPLATE t{c.style, 0, 0, 0, 0, 77, 37, L"MXBWnd"};
        // The last argument reaches the procedure as the lParam of WM_INITDIALOG, which arrives
        // before this call returns.
        HWND dialog = CreateDialogIndirectParamW(nullptr, &t, nullptr, DialogProcedure, 4711);
        ASSERT_TRUE(dialog);
        ASSERT_FALSE(received.empty());
        EXPECT_EQ(received[0].message, static_cast<UINT>(WM_INITDIALOG));
        EXPECT_EQ(received[0].lParam, 4711);
        EXPECT_EQ(IsWindowVisible(dialog) != FALSE, c.visible);
        wchar_t cls[16];
        GetClassNameW(dialog, cls, 16);
        EXPECT_EQ(std::wstring(cls), L"Dialog");
        // With no class given, the search goes by title alone.
        EXPECT_EQ(FindWindowW(nullptr, L"MXBWnd"), dialog);
        EXPECT_EQ(SendMessageW(dialog, 0x500, 0, 0), 77) << "handled: DWLP_MSGRESULT";
        EXPECT_EQ(SendMessageW(dialog, 0x501, 0, 0), 0) << "not handled";
        EXPECT_EQ(SendMessageW(dialog, WM_CTLCOLORDLG, 0, 0), 0x1234)
            << "colour messages answer directly";
        // Both cases use the same title; a dialog left over from the first could be the one
        // FindWindowW finds in the second.
        DestroyWindow(dialog);
    }
}

}  // namespace
