// The Misc page: the program and the sound, chosen in the picker that closing their list opens,
// tried with the run and play buttons; the number to call, cut where the dialer stops; the screen
// list.
#include <sys/stat.h>

#include "EditorTesting.h"
#include "core/ModeFiles.h"
#include "platform/files/Files.h"
#include "platform/storage/Journal.h"
#include "support/ProgramFiles.h"
#include "support/WaitFor.h"

using namespace core;

namespace {

using editortest::EditorTest;
using editortest::ModeText;
using editortest::ModeValue;
using Requests = std::vector<std::vector<std::string>>;

// Drives the Misc page inside the test's own process and compares three things: what the window
// lists, what mode 3's file holds afterwards, and what the journal recorded. Most cases first put
// known values into that file, then go through EditPage, which ends with a save, or LeavesAChange,
// which saves nothing and tells whether the change flag was set. For calls to the system,
// JournalEnd is taken just before the editor opens and Journaled reads from that mark. Cases in a
// loop share one device, so each sets again the keys it depends on.
class MiscPageTest : public EditorTest {
  protected:
    // Tool.EXE is written in mixed case on purpose: the picker test expects the path stored in
    // lower case, and the run test starts the file through that lower-case path.
    void SetUp() override {
        EditorTest::SetUp();
        // A program that notes it ran, and a sound.
        const std::filesystem::path tool = device.Host(L"\\My Documents\\Tool.EXE");
        // The script leaves a file that the run test finds as \ran on the device. A journal line
        // shows only that the start was requested; this file shows that the program really ran.
        mxbtest::WriteHostFile(tool, "#!/bin/sh\ntouch \"$MXB_DEVICE/root/ran\"\n");
        // The host starts the script as a program, which needs the execute permission.
        chmod(tool.c_str(), 0755);
    }
    // The number of the journal's last line, or 0 for an empty journal. It serves as the starting
    // mark for Journaled, so it has to be taken before the editor opens.
    static std::int64_t JournalEnd() {
        const std::vector<platform::JournalLine> lines = platform::ReadJournal(0);
        return lines.empty() ? 0 : lines.back().seq;
    }
    // Keeps only the arguments, in journal order. Comparing the result with a whole vector
    // therefore checks the number and the order of the calls too, and an empty vector means that
    // the call was not made.
    static std::vector<std::string> Journaled(std::int64_t since, const std::string& operation) {
        std::vector<std::string> found;
        for (const platform::JournalLine& line : platform::ReadJournal(since))
            if (line.operation == operation)
                found.push_back(line.arguments);
        return found;
    }
};

// What a person does in the picker that the list's close-up opened.
Requests Picked(const std::string& list, const Requests& inPicker) {
    // The list has to be opened before it can be closed, and the picker exists only after the
    // close, so the picker's own requests come last. With a lone click on "cancel" the result is
    // three requests: open, close, click.
    Requests requests = {{"dropdown", list, "open"}, {"dropdown", list, "close"}};
    requests.insert(requests.end(), inPicker.begin(), inPicker.end());
    return requests;
}

// Besides what the page shows, each case checks that saving without an edit leaves the file's text
// exactly as it was, even where the stored screen value is odd or absent.
TEST_F(MiscPageTest, ShowsTheStoredPathsNumberAndScreen) {
    struct Case {
        const char* name;
        std::wstring screen;  // "-": the key's line removed
        // The position in the list, 0 to 5, or -1 when nothing is selected. A stored 9 lies past
        // the last entry, so it selects nothing, while an empty or absent value selects 5.
        int screenSelected;
    };
    const Case cases[] = {
        {"screen off", L"0", 0},        {"landscape right", L"4", 4},
        {"no change", L"5", 5},         {"empty: no change", L"", 5},
        {"absent: no change", L"-", 5}, {"a number no entry stands for", L"9", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mxbtest::SetModeValue(3, L"ProgramToRun", L"\\windows\\calc.exe");
        mxbtest::SetModeValue(3, L"ModeSound", L"");
        mxbtest::SetModeValue(3, L"PhoneNumber", L"0123456789");
        if (c.screen == L"-") {
            std::string file = ModeText(3);
            // The erased length runs from the tab through the newline, so the whole line goes and
            // no blank one stays behind.
            const std::size_t at = file.find("\t<ScreenState :");
            file.erase(at, file.find('\n', at) + 1 - at);
            ASSERT_TRUE(platform::WriteDeviceFile(ModeFilePath(3), file));
        } else {
            mxbtest::SetModeValue(3, L"ScreenState", c.screen);
        }
        // Taken after the case's own changes, so the later comparison covers only what the editor
        // does.
        const std::string before = ModeText(3);
        const uitest::Listing shown = OpenedOn("Misc");
        EXPECT_EQ(shown.Named("program").items, std::vector<std::string>{"\\windows\\calc.exe"});
        EXPECT_EQ(shown.Named("program").selected, 0);
        // An empty path still gives the list one entry, the empty text, and that entry is
        // selected. The list itself is not empty.
        EXPECT_EQ(shown.Named("mode-sound").items, std::vector<std::string>{""});
        EXPECT_EQ(shown.Named("mode-sound").selected, 0);
        EXPECT_EQ(shown.Named("phone-number").text, "0123456789");
        EXPECT_EQ(shown.Named("screen").items,
                  (std::vector<std::string>{"Screen Off", "Screen On", "Portrait", "Landscape Left",
                                            "Landscape Right", "No Change"}));
        EXPECT_EQ(shown.Named("screen").selected, c.screenSelected);
        // No requests, but EditPage still presses Save and Quit. A 9 must come back as 9 and an
        // absent key must stay absent, although the page shows them as no selection and as "No
        // Change".
        EditPage("Misc", {});
        EXPECT_EQ(ModeText(3), before) << "opened and saved, the file is as it was";
    }
}

TEST_F(MiscPageTest, EachButtonStandsBesideTheListItActsOn) {
    struct Row {
        const char* name;
        int x, y, width;
    };
    const Row rows[] = {
        {"program", 20, 83, 175},         {"run-program", 200, 83, 20},
        {"call-label", 20, 109, 50},      {"phone-number", 80, 107, 90},
        {"phone-keyboard", 190, 107, 30}, {"play-label", 20, 134, 50},
        {"mode-sound", 80, 132, 115},     {"play-mode-sound", 200, 132, 20},
        {"screen-label", 20, 156, 50},    {"screen", 80, 156, 110},
    };
    const uitest::Listing shown = OpenedOn("Misc");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const uitest::ListedControl& c = shown.Named(row.name);
        EXPECT_EQ(c.x, row.x);
        EXPECT_EQ(c.y, row.y);
        EXPECT_EQ(c.width, row.width);
    }
    // Each ">" on the row of its list, right of it, and clear of every other control.
    for (const auto& [button, list] :
         {std::pair{"run-program", "program"}, std::pair{"play-mode-sound", "mode-sound"}}) {
        // By the numbers above, both lists end at 195 (20 + 175 and 80 + 115), and their buttons
        // start at 200.
        SCOPED_TRACE(button);
        const uitest::ListedControl& b = shown.Named(button);
        const uitest::ListedControl& l = shown.Named(list);
        EXPECT_EQ(b.y, l.y);
        EXPECT_GT(b.x, l.x + l.width);
        for (const uitest::ListedControl& other : shown.controls) {
            // Hidden controls belong to other pages and may occupy the same place. The frame
            // surrounds the button, so it would always count as overlapping.
            if (!other.visible || other.name == button || other.kind == "frame")
                continue;
            // Two rectangles are apart when one lies wholly to the right, left, below or above the
            // other. Edges that merely touch count as apart, because the far edge is the position
            // plus the size.
            const bool apart = other.x >= b.x + b.width || other.x + other.width <= b.x ||
                               other.y >= b.y + b.height || other.y + other.height <= b.y;
            EXPECT_TRUE(apart) << other.name;
        }
    }
}

TEST_F(MiscPageTest, ItsLabelsAndScreenStatesAreTranslated) {
    ASSERT_TRUE(platform::WriteDeviceFile(LanguageFilePath(),
                                          "<Language>\r\n\t<Call : Appel>\r\n\t<Play : Jouer>\r\n"
                                          "\t<Screen : Ecran>\r\n\t<No Change : Inchange>\r\n"
                                          "\t<Misc : Divers>\r\n"));
    // The page is asked for by its translated name, since that is the entry the category selector
    // now holds.
    const uitest::Listing shown = OpenedOn("Divers");
    EXPECT_EQ(shown.Named("call-label").text, "Appel");
    EXPECT_EQ(shown.Named("play-label").text, "Jouer");
    EXPECT_EQ(shown.Named("screen-label").text, "Ecran");
    // Only "No Change" has a line in the language file. The other five entries keep their English
    // text, which shows that an entry without a translation falls back to itself.
    EXPECT_EQ(shown.Named("screen").items,
              (std::vector<std::string>{"Screen Off", "Screen On", "Portrait", "Landscape Left",
                                        "Landscape Right", "Inchange"}));
    EXPECT_EQ(shown.Named("screen").text, "Inchange") << "the first-run modes store 5";
    for (const char* button : {"run-program", "play-mode-sound"})
        EXPECT_EQ(shown.Named(button).text, ">") << "untranslated";
    EXPECT_EQ(shown.Named("phone-keyboard").text, "abc");
}

// Follows a picker's answer into the file. Anything but a fitting file, whether a cancel, a folder
// or a file of the wrong kind, stores an empty value instead of keeping the old path.
TEST_F(MiscPageTest, ClosingAListOpensThePickerAndWhatItGivesIsStored) {
    struct Case {
        const char* name;
        const wchar_t* key;
        Requests requests;
        std::wstring stored;
    };
    const Case cases[] = {
        {"a program, lower-cased", L"ProgramToRun",
         Picked("program", {{"tree", "tree", "expand", "\\"},
                            {"tree", "tree", "expand", "\\My Documents"},
                            {"tree", "tree", "tap", "\\My Documents\\Tool.EXE"},
                            {"click", "select"}}),
         L"\\my documents\\tool.exe"},
        {"a cancelled picker clears the program", L"ProgramToRun",
         Picked("program", {{"click", "cancel"}}), L""},
        {"a sound is no program", L"ProgramToRun",
         Picked("program", {{"tree", "tree", "expand", "\\"},
                            {"tree", "tree", "expand", "\\Windows"},
                            {"tree", "tree", "tap", "\\Windows\\alarm1.wav"},
                            {"click", "select"}}),
         L""},
        {"a sound", L"ModeSound",
         Picked("mode-sound", {{"tree", "tree", "expand", "\\"},
                               {"tree", "tree", "expand", "\\Windows"},
                               {"tree", "tree", "expand", "\\Windows\\Rings"},
                               {"tree", "tree", "tap", "\\Windows\\Rings\\Classic Ring.wav"},
                               {"click", "select"}}),
         L"\\windows\\rings\\classic ring.wav"},
        {"a folder is no sound", L"ModeSound",
         Picked("mode-sound", {{"tree", "tree", "expand", "\\"},
                               {"tree", "tree", "tap", "\\Windows"},
                               {"click", "select"}}),
         L""},
        {"a cancelled picker clears the sound", L"ModeSound",
         Picked("mode-sound", {{"click", "cancel"}}), L""},
        {"a choice in the list closes it too",
         L"ModeSound",
         {{"select", "mode-sound", "#0"}, {"click", "cancel"}},
         L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both keys start with a path, so an expected empty value can only come from the editor
        // clearing it.
        mxbtest::SetModeValue(3, L"ProgramToRun", L"\\windows\\old.exe");
        mxbtest::SetModeValue(3, L"ModeSound", L"\\windows\\old.wav");
        uitest::Listing shown;
        EditPage("Misc", c.requests, &shown);
        EXPECT_EQ(ModeValue(3, c.key), c.stored);
        const std::string list = std::wstring(c.key) == L"ModeSound" ? "mode-sound" : "program";
        // Listed before the save: the list already holds the new path as its single entry, or one
        // empty entry after a cancel.
        EXPECT_EQ(shown.Named(list).items, std::vector<std::string>{platform::ToUtf8(c.stored)});
        EXPECT_EQ(shown.Named(list).selected, 0);
    }
    // Clearing by a cancelled picker sets the change flag just as a choice does.
    EXPECT_TRUE(LeavesAChange("Misc", Picked("program", {{"click", "cancel"}})));
}

// The buttons act on the paths shown, and trying them must not count as an edit, so LeavesAChange
// has to answer no in both cases.
TEST_F(MiscPageTest, TheRunAndPlayButtonsTryWhatTheListsHoldAndChangeNothing) {
    struct Case {
        const char* name;
        std::wstring program;
        std::wstring sound;
        // The exact argument text the journal keeps for each call. The program's path is followed
        // by an empty quoted command line; the sound's path is itself quoted, with its backslashes
        // doubled.
        std::vector<std::string> started;
        std::vector<std::string> played;
    };
    const Case cases[] = {
        {"a program and a sound",
         L"\\my documents\\tool.exe",
         L"\\windows\\alarm1.wav",
         {"\\my documents\\tool.exe \"\""},
         {"\"\\\\windows\\\\alarm1.wav\" 0x00000001"}},
        {"nothing stored", L"", L"", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mxbtest::SetModeValue(3, L"ProgramToRun", c.program);
        mxbtest::SetModeValue(3, L"ModeSound", c.sound);
        const std::int64_t since = JournalEnd();
        EXPECT_FALSE(
            LeavesAChange("Misc", {{"click", "run-program"}, {"click", "play-mode-sound"}}));
        EXPECT_EQ(Journaled(since, "CreateProcessW"), c.started);
        // The program runs as a process of its own, so its file may appear after the editor has
        // closed, hence the wait. The second case cannot look for a missing file, as the first one
        // left it there; its empty journal list does that work.
        if (!c.started.empty()) {
            EXPECT_TRUE(mxbtest::WaitFor([this] {
                return std::filesystem::exists(device.Host(L"\\ran"));
            })) << "the program ran";
        }
        EXPECT_EQ(Journaled(since, "PlaySoundW"), c.played) << "without waiting: SND_ASYNC";
    }
}

// The field and the stored value may differ: the field keeps all that was typed, while the file
// takes at most nineteen characters. Of 1234567890123456789012345 it stores 1234567890123456789.
TEST_F(MiscPageTest, TheNumberStoresItsFirstNineteenCharactersWhileTheFieldShowsAll) {
    struct Case {
        const char* name;
        std::string typed;
        std::wstring stored;
    };
    // The last case is refused as a whole and not cut at the sign: the file keeps 0123, neither
    // 555 nor 5551.
    const Case cases[] = {
        {"a short number", "5550123", L"5550123"},
        {"nineteen characters", "1234567890123456789", L"1234567890123456789"},
        {"twenty-five characters", "1234567890123456789012345", L"1234567890123456789"},
        {"emptied", "", L""},
        {"a \">\" the mode file's line could not hold: the last storable number stays", "555>1",
         L"0123"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A starting number that no case types, so a refused text shows as 0123 and an emptied
        // field as a real change.
        mxbtest::SetModeValue(3, L"PhoneNumber", L"0123");
        uitest::Listing shown;
        EditPage("Misc", {{"type", "phone-number", c.typed}}, &shown);
        EXPECT_EQ(shown.Named("phone-number").text, c.typed);
        EXPECT_EQ(ModeValue(3, L"PhoneNumber"), c.stored);
    }
    EXPECT_TRUE(LeavesAChange("Misc", {{"type", "phone-number", "1"}}));
}

TEST_F(MiscPageTest, TheScreenListStoresThePositionChosen) {
    for (const char* entry : {"Screen Off", "Portrait", "No Change"}) {
        SCOPED_TRACE(entry);
        // Position 1 is none of the three entries tried, so a choice that stored nothing would be
        // noticed.
        mxbtest::SetModeValue(3, L"ScreenState", L"1");
        uitest::Listing shown;
        EditPage("Misc", {{"select", "screen", entry}}, &shown);
        // The position is read from the listing, then tied to both ends: the file must hold that
        // number and the list must hold the chosen entry there. For "Portrait" that is 2.
        const int position = shown.Named("screen").selected;
        EXPECT_EQ(ModeValue(3, L"ScreenState"), std::to_wstring(position));
        EXPECT_EQ(shown.Named("screen").items[static_cast<std::size_t>(position)], entry);
    }
}

TEST_F(MiscPageTest, TheAbcButtonShowsThePanelForTheNumberAndHidesItAgain) {
    const std::int64_t since = JournalEnd();
    // Showing the panel is no setting, so two clicks leave the change flag alone.
    EXPECT_FALSE(LeavesAChange("Misc", {{"click", "phone-keyboard"}, {"click", "phone-keyboard"}}));
    // The first SIPF_OFF comes from the editor opening, which hides the panel. The two clicks
    // account for the other two calls.
    EXPECT_EQ(Journaled(since, "SipShowIM"),
              (std::vector<std::string>{"SIPF_OFF", "SIPF_ON", "SIPF_OFF"}));
}

}  // namespace
