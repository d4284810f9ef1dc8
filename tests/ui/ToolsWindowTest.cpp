// The tools window ("MXBTools Tools") and the options dialog it opens with "Control".
#include <gtest/gtest.h>

#include "core/ModeFiles.h"
#include "platform/base/Text.h"
#include "platform/files/Files.h"
#include "platform/storage/Journal.h"
#include "support/ProgramFiles.h"
#include "support/WindowTesting.h"

using namespace core;

namespace {

// Starts the program as separate runs and works its windows from outside, finding them by title.
// The tools window and the options dialog are both titled "MXBTools", so the tests tell the states
// apart by counting: one window is the tools window alone, two mean the dialog is over it. What a
// run did besides its windows is read from the device's journal by the pid that OpenTools returns.
// The runs go on by themselves, so a test waits for a window, a saved key or the end of a run
// before it checks the effect.
class ToolsWindowTest : public ::testing::Test {
  protected:
    mxbtest::TempDevice device;
    uitest::ProgramRuns runs;
    void SetUp() override { mxbtest::PrepareProgramFiles(); }

    long OpenTools() {
        long pid = runs.Start({L"Tools"});
        // EXPECT and not ASSERT, because ASSERT can only leave a function that returns void, and
        // the pid is still needed.
        EXPECT_TRUE(uitest::WaitForWindow(L"MXBTools"));
        return pid;
    }

    // The watch messages the program's run sent to the watcher, in order.
    std::vector<std::string> SentToWatcher(long pid) {
        std::vector<std::string> sent;
        for (const platform::JournalLine& line : platform::ReadJournal(0)) {
            // The journal holds lines of other runs and other calls too, so both the pid and the
            // operation must fit.
            if (line.pid != pid || line.operation != "SendMessageW")
                continue;
            std::size_t at = line.arguments.find("\"MXBWnd\" ");
            if (at == std::string::npos)
                continue;
            // 9 is the length of "MXBWnd" with its two quotes and the space after it. What follows
            // up to the next space is the message: from "MXBWnd" 0x629 and more, 0x629 is kept.
            std::string rest = line.arguments.substr(at + 9);
            sent.push_back(rest.substr(0, rest.find(' ')));
        }
        return sent;
    }
};

TEST_F(ToolsWindowTest, ShowsTheLayoutFullScreenWithOnlyTheButtonTextsTranslated) {
    // A language file that translates "Quit" and nothing else.
    ASSERT_TRUE(platform::WriteDeviceFile(
        LanguageFilePath(), "<Language>\r\n\t<Quit : Sortir>\r\n\t<Moxabell : Nope>\r\n"));
    OpenTools();
    uitest::Listing tools = uitest::UiList("MXBTools");
    EXPECT_EQ(tools.width, 240);
    EXPECT_EQ(tools.height, 320);
    EXPECT_EQ(tools.x, 0);
    EXPECT_EQ(tools.y, 0);
    struct Row {
        const char* kind;
        const char* text;
        int x, y, width, height;
    };
    // "Moxabell" is not translated even though the file has the key.
    const Row rows[] = {
        {"label", "Moxabell", 20, 10, 200, 20},  {"label", "Version 6.0", 20, 185, 200, 20},
        {"button", "Manage", 50, 50, 140, 20},   {"button", "Configure", 50, 80, 140, 20},
        {"button", "Control", 50, 110, 140, 20}, {"button", "Sortir", 50, 140, 140, 20},
        {"frame", "", 30, 30, 180, 142},
    };
    // The rows are compared by index, so the count is settled first and the order of the controls
    // is tested as well.
    ASSERT_EQ(tools.controls.size(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].text);
        const uitest::ListedControl& c = tools.controls[i];
        EXPECT_EQ(c.kind, rows[i].kind);
        EXPECT_EQ(c.text, rows[i].text);
        EXPECT_EQ(c.x, rows[i].x);
        EXPECT_EQ(c.y, rows[i].y);
        EXPECT_EQ(c.width, rows[i].width);
        EXPECT_EQ(c.height, rows[i].height);
        EXPECT_TRUE(c.enabled);
    }
}

TEST_F(ToolsWindowTest, AnyOpenWindowTitledMXBToolsIsBroughtForwardInsteadOfASecondOne) {
    OpenTools();
    struct Case {
        const char* name;
        int open;  // windows titled "MXBTools" before the second start
    };
    // The order matters: the tools window stays open from one case to the next, and the second
    // case adds the dialog to it.
    const Case cases[] = {{"the tools window", 1}, {"the options dialog over it", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.open == 2) {
            ASSERT_EQ(uitest::Ui({"click", "MXBTools", "Control"}).exitCode, 0);
            ASSERT_TRUE(
                mxbtest::WaitFor([] { return uitest::CountWindowsTitled(L"MXBTools") == 2; }));
        }
        long second = runs.Start({L"Tools"});
        // Only after the second run has ended is it certain that it will not open a window of its
        // own any more.
        ASSERT_TRUE(runs.WaitForEnd(second));
        EXPECT_EQ(uitest::CountWindowsTitled(L"MXBTools"), c.open);
    }
}

TEST_F(ToolsWindowTest, QuitEndsTheRunAfterApplyingTheCurrentMode) {
    long pid = OpenTools();
    // Reads the journal anew at each call, so the same check serves before and after the window
    // closes.
    auto applied = [pid] {
        for (const platform::JournalLine& line : platform::ReadJournal(0))
            if (line.pid == pid && line.operation == "AudioUpdateFromRegistry")
                return true;
        return false;
    };
    EXPECT_FALSE(applied()) << "nothing is applied while the window is open";
    ASSERT_EQ(uitest::Ui({"click", "MXBTools", "Quit"}).exitCode, 0);
    // The mode is applied after the window has gone, so the journal is complete for this check
    // only when the run has ended.
    ASSERT_TRUE(runs.WaitForEnd(pid));
    EXPECT_EQ(uitest::CountWindowsTitled(L"MXBTools"), 0);
    EXPECT_TRUE(applied()) << "the current mode is applied again after the window";
}

TEST_F(ToolsWindowTest, WatchBoxesWriteTheirKeysAndSteerAndCloseTheWatcher) {
    mxbtest::SetGlobalValue(L"SwitchTime", L" 1");  // anything but exactly 1 shows the box clear
    // A window that stands for a running watcher and answers every message.
    runs.StartHost(mxbtest::BuiltProgram("mxbdevice"), {"window", "MXBWnd"});
    ASSERT_TRUE(mxbtest::WaitFor([] { return uitest::CountWindowsTitled(L"MXBWnd") == 1; }));
    long pid = OpenTools();

    ASSERT_EQ(uitest::Ui({"click", "MXBTools", "Control"}).exitCode, 0);
    ASSERT_TRUE(mxbtest::WaitFor([] { return uitest::CountWindowsTitled(L"MXBTools") == 2; }));
    uitest::Listing options = uitest::UiList("MXBTools");
    ASSERT_EQ(options.controls.size(), 9u);
    EXPECT_FALSE(*options.Find("Allow Time Based")->checked);
    EXPECT_TRUE(*options.Find("Allow Calendar Based")->checked);

    struct Step {
        const char* click;
        const wchar_t* watchPhone;
        const wchar_t* watchCalendar;
        std::vector<std::string> sent;  // to the watcher, by this click
    };
    // The clicks build on each other, starting with both keys off. Each click sends the state of
    // both boxes, phone first: 0x629 with the phone key on and 0x62B with it off, then 0x62A with
    // the calendar key on and 0x62C with it off. When both are off, 0x10 (WM_CLOSE) follows.
    const Step steps[] = {
        {"Handle Phone Events", L"1", L"0", {"0x629", "0x62C"}},
        {"Handle Calendar Events", L"1", L"1", {"0x629", "0x62A"}},
        {"Handle Phone Events", L"0", L"1", {"0x62B", "0x62A"}},
        {"Handle Calendar Events", L"0", L"0", {"0x62B", "0x62C", "0x10"}},
    };
    std::size_t seen = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.click);
        ASSERT_EQ(uitest::Ui({"click", "MXBTools", step.click}).exitCode, 0);
        // The file is saved after the messages have gone.
        EXPECT_TRUE(mxbtest::WaitFor([&] {
            return mxbtest::GlobalValue(L"WatchPhone") == step.watchPhone &&
                   mxbtest::GlobalValue(L"WatchCalendar") == step.watchCalendar;
        }));
        std::vector<std::string> sent = SentToWatcher(pid);
        ASSERT_GE(sent.size(), seen);
        // Compares only what this click added: seen goes from 0 to 2, 4, 6 and at last 9.
        EXPECT_EQ(std::vector<std::string>(sent.begin() + static_cast<long>(seen), sent.end()),
                  step.sent);
        seen = sent.size();
    }

    // A switch box writes its own key only.
    ASSERT_EQ(uitest::Ui({"click", "MXBTools", "Allow Time Based"}).exitCode, 0);
    ASSERT_TRUE(mxbtest::WaitFor([] { return mxbtest::GlobalValue(L"SwitchTime") == L"1"; }));
    // The key is already saved at this point, so a message sent for this click would be in the
    // journal; the count must still be 9.
    EXPECT_EQ(SentToWatcher(pid).size(), seen);

    // Back in the tools window, its four buttons work again.
    ASSERT_EQ(uitest::Ui({"click", "MXBTools", "Quit"}).exitCode, 0);
    // While the dialog is still open the title could mean either window, so the listing waits
    // until one is left.
    ASSERT_TRUE(mxbtest::WaitFor([] { return uitest::CountWindowsTitled(L"MXBTools") == 1; }));
    for (const uitest::ListedControl& c : uitest::UiList("MXBTools").controls) {
        if (c.kind == "button") {
            EXPECT_TRUE(c.enabled) << c.text;
        }
    }
}

}  // namespace
