// The menu window, started as "MXBTools Menu" and driven through mxbdevice ui.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/Moments.h"
#include "platform/storage/Journal.h"
#include "support/PeerProcess.h"
#include "support/ProgramFiles.h"
#include "support/WindowTesting.h"

using namespace core;

namespace {

using uitest::Listing;

// Members are destroyed in reverse order of declaration, so runs goes before device; keep that
// order, because the runs work in the device's folder.
class MenuWindowTest : public ::testing::Test {
  protected:
    mxbtest::TempDevice device;
    uitest::ProgramRuns runs;
    // SetUp runs after the members are constructed, so the program files are prepared with the
    // temporary device already in place.
    void SetUp() override { mxbtest::PrepareProgramFiles(); }
};

TEST_F(MenuWindowTest, StacksTheExistingModesWithoutGapsAndDisablesTheCurrentOne) {
    // Deleting modes 3 and 5 leaves 1, 2 and 4, which are Mute, Quiet and Loud. The holes in the
    // numbering must not show up as holes in the column of buttons.
    uitest::DeleteModeFile(3);
    uitest::DeleteModeFile(5);
    mxbtest::SetGlobalValue(L"DefaultMode", L"4");
    runs.Start({L"Menu"});
    ASSERT_TRUE(uitest::WaitForWindow(L"MXBMenu"));

    Listing menu = uitest::UiList("MXBMenu");
    // The height is 56 plus 22 for each mode button, so three modes give 56 + 66 = 122. On a 240 x
    // 320 screen the centred window then stands at x 55, y 99.
    EXPECT_EQ(menu.height, 122);
    EXPECT_EQ(menu.width, 130);
    EXPECT_EQ(menu.x, (240 - 130) / 2);
    EXPECT_EQ(menu.y, (320 - 122) / 2);
    struct Row {
        const char* text;
        double y;
        bool enabled;
    };
    // Mode buttons start at 5 and step by 22, which is 18 of button and 4 of space. Settings and
    // Quit follow at 10 + 66 = 76 and 30 + 66 = 96. Loud is mode 4, the current one, and so the
    // disabled row.
    const Row rows[] = {
        {"Mute", 5, true},      {"Quiet", 27, true}, {"Loud", 49, false},
        {"Settings", 76, true}, {"Quit", 96, true},
    };
    // This has to be an ASSERT, since the loop below indexes menu.controls by the row number.
    ASSERT_EQ(menu.controls.size(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].text);
        const uitest::ListedControl& button = menu.controls[i];
        EXPECT_EQ(button.kind, "button");
        EXPECT_EQ(button.text, rows[i].text);
        EXPECT_EQ(button.x, 15);
        EXPECT_EQ(button.y, rows[i].y);
        EXPECT_EQ(button.width, 100);
        EXPECT_EQ(button.height, 18);
        EXPECT_EQ(button.enabled, rows[i].enabled);
    }

    // The current mode's button cannot be pressed, by a person or by automation.
    EXPECT_NE(uitest::Ui({"click", "MXBMenu", "Loud"}).exitCode, 0);
}

TEST_F(MenuWindowTest, ChoosingAModeAppliesItAndRecordsItAsTheUsersChoice) {
    uitest::DeleteModeFile(3);
    mxbtest::SetGlobalValue(L"DefaultMode", L"1");
    // Taken after DefaultMode is set and before the menu starts, so any difference found later
    // comes from the run itself.
    const std::string before = uitest::GlobalFileText();
    long pid = runs.Start({L"Menu"});
    ASSERT_TRUE(uitest::WaitForWindow(L"MXBMenu"));

    mxbtest::RunResult clicked = uitest::Ui({"click", "MXBMenu", "Quiet"});
    ASSERT_EQ(clicked.exitCode, 0) << clicked.err;
    // The choice ends the menu's process. Waiting for that end means the global file is read after
    // the run has finished with it.
    ASSERT_TRUE(runs.WaitForEnd(pid));

    std::string expected = before;
    // The text replaced is 17 characters long, and so is its replacement. Should the file lack it,
    // find returns npos and replace throws, which fails the test.
    expected.replace(expected.find("<DefaultMode : 1>"), 17, "<DefaultMode : 2>");
    // The two keys are taken out of the new text but not out of the expected one, so the
    // comparison also needs them to be absent before the choice.
    EXPECT_EQ(mxbtest::WithoutKeyLine(
                  mxbtest::WithoutKeyLine(uitest::GlobalFileText(), "ModeChosenTime"), "ModeCause"),
              expected);
    // The tabs are part of the match: they delimit the fields, so a value such as mode=20 would
    // not pass for mode=2.
    EXPECT_NE(mxbtest::GlobalValue(L"ModeCause").find(L"\tcause=menu\tmode=2\t"),
              std::wstring::npos)
        << "where the user chose it";
    EXPECT_TRUE(ParseMomentValue(mxbtest::GlobalValue(L"ModeChosenTime")))
        << "a choice of the user's, with its moment";
    EXPECT_EQ(uitest::CountWindowsTitled(L"MXBMenu"), 0);
}

TEST_F(MenuWindowTest, WithoutModesHoldsOnlySettingsAndQuit) {
    // Removes modes 1 to 7, so the menu has no mode button left to stack.
    for (int mode = 1; mode <= 7; ++mode)
        uitest::DeleteModeFile(mode);
    runs.Start({L"Menu"});
    ASSERT_TRUE(uitest::WaitForWindow(L"MXBMenu"));
    Listing menu = uitest::UiList("MXBMenu");
    // This is the fixed part of the height: 122 with three modes, less 3 x 22. Settings and Quit
    // move up by the same 66, from 76 and 96 to 10 and 30.
    EXPECT_EQ(menu.height, 56);
    ASSERT_EQ(menu.controls.size(), 2u);
    EXPECT_EQ(menu.controls[0].text, "Settings");
    EXPECT_EQ(menu.controls[0].y, 10);
    EXPECT_EQ(menu.controls[1].text, "Quit");
    EXPECT_EQ(menu.controls[1].y, 30);
}

TEST_F(MenuWindowTest, ASecondStartBringsTheOpenMenuForwardAndOpensNoOther) {
    runs.Start({L"Menu"});
    HWND menu = uitest::WaitForWindow(L"MXBMenu");
    ASSERT_TRUE(menu);
    long second = runs.Start({L"Menu"});
    // The second process has to end by itself while the first menu stays open. The windows are
    // counted after that end, when the second run can no longer open one.
    ASSERT_TRUE(runs.WaitForEnd(second));
    EXPECT_EQ(uitest::CountWindowsTitled(L"MXBMenu"), 1);

    bool broughtForward = false;
    // Looks for a call made by the second process whose arguments begin with the menu's handle
    // with its lowest bit set; a handle of 0x50 would be looked for as 0x51. The pid check keeps
    // out calls made by the first run.
    for (const platform::JournalLine& line : platform::ReadJournal(0))
        if (line.pid == second && line.operation == "SetForegroundWindow" &&
            line.arguments.find(platform::JournalHex(
                static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(menu) | 1))) == 0)
            broughtForward = true;
    EXPECT_TRUE(broughtForward) << "the second run brings the menu forward with its handle OR 1";
}

TEST_F(MenuWindowTest, QuitAndCloseEndTheWindowWithoutWritingAnything) {
    struct Case {
        const char* name;
        std::vector<std::string> command;
    };
    // The commands are full argument lists for mxbdevice, because send is a command beside ui and
    // not one of its subcommands.
    const Case cases[] = {
        {"the Quit button", {"ui", "click", "MXBMenu", "Quit"}},
        {"WM_CLOSE from another process", {"send", "MXBMenu", "WM_CLOSE"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Read anew for each case, as each starts a menu of its own and ends it.
        const std::string before = uitest::GlobalFileText();
        long pid = runs.Start({L"Menu"});
        ASSERT_TRUE(uitest::WaitForWindow(L"MXBMenu"));
        mxbtest::RunResult sent = mxbtest::Run(mxbtest::BuiltProgram("mxbdevice"), c.command);
        ASSERT_EQ(sent.exitCode, 0) << sent.err;
        ASSERT_TRUE(runs.WaitForEnd(pid));
        EXPECT_EQ(uitest::GlobalFileText(), before);
    }
}

}  // namespace

namespace {

// The menu's process lives on while the Tools window is open and ends once that window is quit;
// the mode is applied within that same process.
TEST_F(MenuWindowTest, SettingsOpensTheToolsWindowAndAppliesTheCurrentModeAfterIt) {
    const std::string before = uitest::GlobalFileText();
    long pid = runs.Start({L"Menu"});
    ASSERT_TRUE(uitest::WaitForWindow(L"MXBMenu"));
    ASSERT_EQ(uitest::Ui({"click", "MXBMenu", "Settings"}).exitCode, 0);
    ASSERT_TRUE(uitest::WaitForWindow(L"MXBTools"));
    EXPECT_FALSE(IsWindowVisible(FindWindowW(nullptr, L"MXBMenu")))
        << "the menu is hidden meanwhile";
    // Where no finger can reach it, neither can automation.
    mxbtest::RunResult hiddenClick = uitest::Ui({"click", "MXBMenu", "Quiet"});
    // The refusal is checked by its message as well as its exit code, so that a click failing for
    // some other reason does not pass.
    EXPECT_EQ(hiddenClick.exitCode, 1);
    EXPECT_NE(hiddenClick.err.find("the window is hidden"), std::string::npos) << hiddenClick.err;
    for (const uitest::ListedControl& control : uitest::UiList("MXBMenu").controls)
        EXPECT_FALSE(control.visible) << control.text;

    ASSERT_EQ(uitest::Ui({"click", "MXBTools", "Quit"}).exitCode, 0);
    // The global file and the journal are read below only after the process has ended, when its
    // writes are complete.
    ASSERT_TRUE(runs.WaitForEnd(pid));
    // Keeping the current mode is a choice; the schedule is registered anew from now.
    EXPECT_EQ(
        mxbtest::WithoutKeyLine(mxbtest::WithoutKeyLine(uitest::GlobalFileText(), "ModeChosenTime"),
                                "SwitchRunTime"),
        before)
        << "Settings writes nothing else there itself";
    EXPECT_TRUE(ParseMomentValue(mxbtest::GlobalValue(L"ModeChosenTime")));
    bool applied = false;
    // The pid ties the audio update to the menu's own process.
    for (const platform::JournalLine& line : platform::ReadJournal(0))
        if (line.pid == pid && line.operation == "AudioUpdateFromRegistry")
            applied = true;
    EXPECT_TRUE(applied);
}

// The windows' process, in its toolkit's loop, ends too when its device folder is deleted.
TEST_F(MenuWindowTest, AnOpenMenuEndsWhenItsDeviceIsDeleted) {
    long pid = runs.Start({L"Menu"});
    // The window must be up before the folder is deleted, so that the process is caught in its
    // window loop and not while starting.
    ASSERT_TRUE(uitest::WaitForWindow(L"MXBMenu"));
    std::filesystem::remove_all(device.Folder());
    EXPECT_TRUE(runs.WaitForEnd(pid, 2000)) << "it still runs 2 s after";
}

// A finger cannot reach what another window lies over, whichever program that window belongs
// to: the menu's controls under it are covered, and taps on them are refused.
TEST(MenuWindowCoveredTest, AWindowAboveTheMenuKeepsTapsOffWhatItLiesOver) {
    // Tools covers the whole menu, OneButton covers part of Mute, and BelowMenu places the same
    // small window but raises the menu over it.
    enum class Over { Tools, OneButton, BelowMenu };
    struct Case {
        const char* rule;
        Over over;
        std::vector<std::string> covered;  // the menu's controls under a window
        const char* coveredBy;             // the title a refused tap on Mute names, or none
        const char* tapped;                // a control no window lies over, or none
        const wchar_t* modeAfter;          // what tapping it makes current
    };
    const Case cases[] = {
        {"the Tools window of another run of the program lies over all of it",
         Over::Tools,
         {"Mute", "Quiet", "Normal", "Loud", "Soft", "Settings", "Quit"},
         "MXBTools",
         nullptr,
         nullptr},
        {"another program's window over part of one button",
         Over::OneButton,
         {"Mute"},
         "Cover",
         "Quiet",
         L"2"},
        {"that window below the menu brought forward again",
         Over::BelowMenu,
         {},
         nullptr,
         "Mute",
         L"1"},
    };
    // Each case gets a device, runs and peer of its own. They are destroyed in reverse order: the
    // peer first, then the runs, and the device last.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        mxbtest::TempDevice device;
        mxbtest::PrepareProgramFiles();
        // Starting from mode 4 makes a tap show, since the cases that tap expect 2 or 1
        // afterwards.
        mxbtest::SetGlobalValue(L"DefaultMode", L"4");
        uitest::ProgramRuns runs;
        long menu = runs.Start({L"Menu"});
        ASSERT_TRUE(uitest::WaitForWindow(L"MXBMenu"));
        std::optional<mxbtest::PeerProcess> peer;
        if (c.over == Over::Tools) {
            runs.Start({L"Tools"});
            ASSERT_TRUE(uitest::WaitForWindow(L"MXBTools"));
        } else {
            // A window of 20 x 10 pixels inside the Mute button, at 1 pixel a layout unit.
            const Listing before = uitest::UiList("MXBMenu");
            ASSERT_FALSE(before.controls.empty());
            const uitest::ListedControl& mute = before.controls[0];
            // The offsets 10 and 2 keep the 20 x 10 window inside the 100 x 18 button: it spans 10
            // to 30 across and 2 to 12 down. With five modes the menu is 166 high and stands at
            // 55, 77, so Mute at 15, 5 puts the window at 80, 84.
            std::vector<std::string> steps = {
                "window",
                "Cover",
                "place",
                "Cover",
                std::to_string(before.x + static_cast<int>(mute.x) + 10),
                std::to_string(before.y + static_cast<int>(mute.y) + 2),
                "20",
                "10"};
            // Goes between placing the window and the loop, so the menu is raised over a window
            // that already stands in its place.
            if (c.over == Over::BelowMenu)
                steps.insert(steps.end(), {"foreground", "MXBMenu"});
            steps.push_back("loop");
            peer.emplace(steps);
            // The menu is listed only after the peer has reported ready; listing it earlier could
            // miss the covering window.
            ASSERT_NE(peer->WaitFor("ready"), "");
        }

        Listing listing = uitest::UiList("MXBMenu");
        // The listing as a whole counts as covered as soon as one control is, so Mute alone is
        // enough in the second case.
        EXPECT_EQ(listing.covered, !c.covered.empty());
        for (const uitest::ListedControl& control : listing.controls) {
            const bool under =
                std::find(c.covered.begin(), c.covered.end(), control.text) != c.covered.end();
            EXPECT_EQ(control.covered, under) << control.text;
            EXPECT_EQ(control.visible, !under) << control.text;
        }
        if (c.coveredBy) {
            mxbtest::RunResult mute = uitest::Ui({"click", "MXBMenu", "Mute"});
            EXPECT_EQ(mute.exitCode, 1);
            EXPECT_NE(mute.err.find(std::string("the control is covered by the window \"") +
                                    c.coveredBy + "\""),
                      std::string::npos)
                << mute.err;
            EXPECT_EQ(mxbtest::GlobalValue(L"DefaultMode"), L"4") << "the tap reached nothing";
        }
        // A tap that gets through chooses a mode and ends the menu. In the second case Quiet still
        // works while Mute is covered, so the refusal goes by control and not by window.
        if (c.tapped) {
            mxbtest::RunResult tapped = uitest::Ui({"click", "MXBMenu", c.tapped});
            ASSERT_EQ(tapped.exitCode, 0) << tapped.err;
            ASSERT_TRUE(runs.WaitForEnd(menu));
            EXPECT_EQ(mxbtest::GlobalValue(L"DefaultMode"), c.modeAfter);
        }
    }
}

}  // namespace
