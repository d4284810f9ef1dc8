// The mode editor's frame, in the test's own process: how it is built and on which mode it
// opens, the category selector with every category's page, Enable box and frame, the mode
// selector and its question, the change flag, saving, and mode files that are missing, empty,
// binary or without Enable keys.
#include <QImage>
#include <set>

#include "EditorTesting.h"
#include "core/ModeFiles.h"
#include "editor/Categories.h"
#include "editor/CategoryPage.h"
#include "platform/base/Text.h"
#include "platform/files/Files.h"
#include "platform/storage/Journal.h"
#include "support/InProcess.h"
#include "support/ProgramFiles.h"
#include "support/ReadOnlyFolder.h"

using namespace core;

namespace {

using editortest::EditorTest;
using editortest::ModeText;
using editortest::ModeValue;
using uitest::Listing;

// Exercises the editor around its pages: opening, switching category and mode, the change flag
// with its question, and saving. A test prepares files on the device, hands Edit a row of steps
// that run one by one against the topmost window, and examines the listings those steps copied
// into its local variables once the editor has ended. Whether anything was written is judged by
// comparing whole mode files before and after. Mode 3, Normal, is the current mode unless a test
// sets another. The names here tell the controls that stay from those of the page on show.
const std::vector<std::string> kFrameNames = {"mode-selector",     "enable", "save", "quit",
                                              "category-selector", "frame"};

// The names of a category's page controls, as its page makes them; none for a page to come.
std::vector<std::string> PageNames(editor::Category category) {
    // A page declares its controls in two tables, so both are gathered. The page object is made
    // only to be asked for them, apart from any open editor.
    std::vector<std::string> names;
    const auto page = editor::InfoOf(category).make();
    for (const ui::ControlSpec& row : page->FirstLayout())
        names.push_back(row.name);
    for (const ui::ControlSpec& row : page->Layout())
        names.push_back(row.name);
    return names;
}

// The mode file without the lines that hold any of the texts.
void DropLines(int mode, const std::vector<std::string>& texts) {
    // A file that cannot be read counts as empty.
    std::string file = platform::ReadDeviceFile(ModeFilePath(mode)).value_or("");
    std::string kept;
    std::size_t start = 0;
    while (start < file.size()) {
        std::size_t end = file.find('\n', start);
        // The line's end includes its newline; a last line without one runs to the end of the
        // file. Kept lines are thus copied byte for byte.
        end = end == std::string::npos ? file.size() : end + 1;
        const std::string line = file.substr(start, end - start);
        bool drop = false;
        // A text matches anywhere in the line, so "<Enable" removes the Enable key of every
        // category, while "<EnableVolume :" removes just one.
        for (const std::string& text : texts)
            drop |= line.find(text) != std::string::npos;
        if (!drop)
            kept += line;
        start = end;
    }
    ASSERT_TRUE(platform::WriteDeviceFile(ModeFilePath(mode), kept));
}

// Mode n stands at position n - 1, so Normal, mode 3, is element 2. An absent file gives
// "<missing>", so a file that appears or disappears shows as a difference too.
std::vector<std::string> AllModeTexts() {
    std::vector<std::string> texts;
    for (int mode = 1; mode <= kModeCount; ++mode)
        texts.push_back(ModeText(mode));
    return texts;
}

// Adds nothing to the shared fixture but a suite name for the tests below.
class ModeEditorTest : public EditorTest {};

TEST_F(ModeEditorTest, BuildsFullScreenOnTheCurrentModeWithEveryCategoryTranslated) {
    // Three texts have a translation, and the rest are expected in English: the Quit button and
    // nine of the eleven categories.
    ASSERT_TRUE(platform::WriteDeviceFile(
        LanguageFilePath(),
        "<Language>\r\n\t<Save : Sauver>\r\n\t<Phone : Telephone>\r\n\t<Misc : Divers>\r\n"));
    // A mark in the journal, so that the calls gathered below come from this opening only.
    const std::int64_t since =
        platform::ReadJournal(0).empty() ? 0 : platform::ReadJournal(0).back().seq;
    const Listing editor = Opened();
    EXPECT_EQ(editor.title, "MXBTools");
    EXPECT_EQ(editor.width, 240);
    EXPECT_EQ(editor.height, 320);
    struct Row {
        const char* name;
        const char* kind;
        const char* text;
        int x, y, width;
    };
    const Row rows[] = {
        {"mode-selector", "list", "Normal", 70, 10, 150},
        {"enable", "checkbox", "", 3, 61, 15},
        {"save", "button", "Sauver", 15, 210, 100},
        {"quit", "button", "Quit", 125, 210, 100},
        {"category-selector", "list", "Volumes", 70, 40, 150},
        {"frame", "frame", "", 5, 60, 230},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const uitest::ListedControl& c = editor.Named(row.name);
        EXPECT_EQ(c.kind, row.kind);
        EXPECT_EQ(c.text, row.text);
        EXPECT_EQ(c.x, row.x);
        EXPECT_EQ(c.y, row.y);
        EXPECT_EQ(c.width, row.width);
        EXPECT_TRUE(c.visible);
        EXPECT_TRUE(c.enabled);
    }
    EXPECT_EQ(editor.Named("mode-selector").items,
              (std::vector<std::string>{"Mute", "Quiet", "Normal", "Loud", "Soft"}));
    // Positions count from 0, so mode 3 is selected at 2.
    EXPECT_EQ(editor.Named("mode-selector").selected, 2) << "DefaultMode 3";
    EXPECT_EQ(editor.Named("category-selector").items,
              (std::vector<std::string>{"Volumes", "Telephone", "Notifications", "Communication",
                                        "Sounds", "Backlight Battery", "Backlight Power", "Power",
                                        "Divers", "Time", "Calendar"}));
    EXPECT_EQ(editor.Named("enable").checked, std::optional<bool>(true));
    EXPECT_EQ(editor.Named("frame").height, 120) << "the Volumes page's frame";
    EXPECT_EQ(editor.controls.back().name, "frame") << "made last, beneath the pages";

    // Collects three kinds of calls in the order they were made, each reduced to its operation and
    // its last argument. Where the arguments hold no space, rfind finds nothing, adding 1 gives 0,
    // and the whole text is kept.
    std::vector<std::string> shell;
    for (const platform::JournalLine& line : platform::ReadJournal(since))
        if (line.operation == "SHInitDialog" || line.operation == "SipShowIM" ||
            line.operation == "SHFullScreen")
            shell.push_back(line.operation + " " +
                            line.arguments.substr(line.arguments.rfind(' ') + 1));
    // The next check takes the first three elements, which needs at least three to be there.
    ASSERT_GE(shell.size(), 3u);
    // Only the start of the sequence is fixed; later calls of the same kinds are left open.
    EXPECT_EQ(std::vector<std::string>(shell.begin(), shell.begin() + 3),
              (std::vector<std::string>{"SHInitDialog 0x00000010", "SipShowIM SIPF_OFF",
                                        "SHFullScreen 0x0000000A"}))
        << "the input panel hidden, the task bar and the panel's button too";
}

// Three outcomes: the default mode where it is valid and listed, otherwise mode 1, and where mode
// 1 has no name either, the first entry that the selector does list.
TEST_F(ModeEditorTest, OpensOnTheCurrentModeOrOnModeOneOrTheFirstListedOne) {
    struct Case {
        const char* name;
        const wchar_t* defaultMode;
        // Empty for cases that need nothing beyond the default mode, hence the test before the
        // call.
        std::function<void()> prepare;
        const char* shown;
        const char* systemVolume;  // the shown mode's, as the Volumes page shows it
    };
    // 6 lies inside the permitted range but has no file, so it ends on mode 1 just as 0 and 8 do.
    // In the last case modes 1 and 2 both lose their names, which leaves Normal as the first one
    // listed.
    const Case cases[] = {
        {"mode 5", L"5", nullptr, "Soft", "02"},
        {"0 is outside 1 to 7", L"0", nullptr, "Mute", "01"},
        {"8 is outside 1 to 7", L"8", nullptr, "Mute", "01"},
        {"no number", L"loud", nullptr, "Mute", "01"},
        {"empty", L"", nullptr, "Mute", "01"},
        {"a mode without a file", L"6", nullptr, "Mute", "01"},
        {"a mode without a name, which the selector does not list", L"2",
         [] {
             mxbtest::SetModeValue(2, L"Mode Name", L"");
             mxbtest::SetModeValue(1, L"Mode Name", L"");
         },
         "Normal", "04"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mxbtest::PrepareProgramFiles();
        mxbtest::SetGlobalValue(L"DefaultMode", c.defaultMode);
        if (c.prepare)
            c.prepare();
        const Listing editor = Opened();
        const uitest::ListedControl& selector = editor.Named("mode-selector");
        // The position is used as an index next. With nothing selected it would be -1, which turns
        // into a huge number when cast.
        ASSERT_GE(selector.selected, 0);
        EXPECT_EQ(selector.items[static_cast<std::size_t>(selector.selected)], c.shown);
        EXPECT_EQ(editor.Named("system-volume").text, c.systemVolume);
        // The last case empties these two names, so they are put back at the end of each round.
        mxbtest::SetModeValue(1, L"Mode Name", L"Mute");
        mxbtest::SetModeValue(2, L"Mode Name", L"Quiet");
    }
}

TEST_F(ModeEditorTest, EachCategoryShowsItsOwnPageInsideAFrameAboveTheButtons) {
    // Each category chosen as a person chooses it, then the page as it shows.
    std::vector<Listing> shown;
    // Two steps for each category, one to choose it and one to list it. They are separate because
    // a step starts only when what the one before it set going has run, so the listing sees the
    // finished page.
    std::vector<std::function<void(HWND)>> turns;
    for (const editor::CategoryInfo& category : editor::kCategories) {
        // The name is held by value, since the step runs long after this round of the loop has
        // ended.
        turns.push_back([name = platform::ToUtf8(category.name)](HWND w) {
            Do(w, {"select", "category-selector", name});
        });
        turns.push_back([&shown](HWND w) { shown.push_back(List(w)); });
    }
    // WM_CLOSE ends the editor without a question, whatever the steps before it did.
    turns.push_back([](HWND w) { SendMessageW(w, WM_CLOSE, 0, 0); });
    Edit(turns);

    // Exactly one listing for each category, which the indexing below depends on.
    ASSERT_EQ(shown.size(), static_cast<std::size_t>(editor::kCategoryCount));
    // Collects the names of all the pages and of the frame. Automation finds a control by its
    // name, so a name used twice would be ambiguous, even across two pages.
    std::set<std::string> names;
    for (int c = 0; c < editor::kCategoryCount; ++c) {
        // The same number serves as place in the table, as position in the selector and as
        // Category value, so the table's order has to follow the enumeration.
        const editor::CategoryInfo& info = editor::kCategories[c];
        SCOPED_TRACE(platform::ToUtf8(info.name));
        const Listing& listing = shown[static_cast<std::size_t>(c)];
        const uitest::ListedControl& frame = listing.Named("frame");
        // The frame holds the page (below) and leaves the buttons under it uncovered.
        for (const char* button : {"save", "quit"})
            EXPECT_LE(frame.y + frame.height, listing.Named(button).y) << button;
        EXPECT_EQ(listing.Named("category-selector").selected, c);
        EXPECT_EQ(listing.Named("enable").checked, std::optional<bool>(true));
        std::vector<std::string> expected = PageNames(static_cast<editor::Category>(c));
        std::vector<std::string> pageShown;
        for (const std::string& name : EditorTest::ShownNames(listing))
            if (std::find(kFrameNames.begin(), kFrameNames.end(), name) == kFrameNames.end())
                pageShown.push_back(name);
        // The listing and the page's tables may give the controls in a different order; only the
        // set matters here.
        std::sort(expected.begin(), expected.end());
        std::sort(pageShown.begin(), pageShown.end());
        EXPECT_EQ(pageShown, expected) << "the page's controls and no other page's";
        for (const std::string& name : pageShown) {
            const uitest::ListedControl& control = listing.Named(name);
            // Right after a page shows, its controls follow the flag, except the SIM code
            // field, which needs its box checked too (unchecked in every first-run mode).
            EXPECT_EQ(control.enabled, name != "sim-code") << name;
            EXPECT_TRUE(
                control.x >= frame.x && control.x + control.width <= frame.x + frame.width &&
                control.y >= frame.y && control.y + control.height <= frame.y + frame.height)
                << name << " lies inside the frame";
        }
        // insert reports false for a name already present, which points out the duplicate by name.
        for (const std::string& name : PageNames(static_cast<editor::Category>(c)))
            EXPECT_TRUE(names.insert(name).second) << name << " names two controls";
    }
    for (const std::string& name : kFrameNames)
        EXPECT_TRUE(names.insert(name).second) << name << " names two controls";
}

// A missing key counts as unchecked but is not itself an edit. Only an explicit save puts it into
// the file, as 0.
TEST_F(ModeEditorTest, AMissingEnableKeyShowsThePageDisabledAndASaveWritesItAsZero) {
    DropLines(3, {"<EnableVolume :"});
    const std::string before = ModeText(3);
    Listing opened;
    // Quit is the only step, so the editor must close without asking: a question would remain open
    // with no step to answer it.
    Edit({[&](HWND w) {
        opened = List(w);
        Do(w, {"click", "quit"});
    }});
    EXPECT_EQ(opened.Named("enable").checked, std::optional<bool>(false));
    for (const char* name : {"system-volume", "phone-volume", "speaker-volume"})
        EXPECT_FALSE(opened.Named(name).enabled) << name;
    EXPECT_EQ(ModeText(3), before) << "showing the page is no change: Quit asked nothing";

    Edit({[](HWND w) { Do(w, {"click", "save"}); }, [](HWND w) { Do(w, {"click", "quit"}); }});
    const std::string saved = ModeText(3);
    const std::size_t key = saved.find("\t<EnableVolume : 0>\r\n");
    ASSERT_NE(key, std::string::npos) << saved;
    // The new line is 21 characters long: a tab, the 18 characters of the tag, and the two of the
    // line ending. The first section must start right after it.
    EXPECT_EQ(saved.find("\t<Notification"), key + 21) << "added before the first section";
}

// What another program writes into the mode file while the editor shows it stays: the editor's
// save writes only what was edited there.
TEST_F(ModeEditorTest, ASaveKeepsWhatAnotherProgramWroteMeanwhile) {
    Edit({
        [](HWND w) {
            // Manage's rename, from the Tools window of another process.
            mxbtest::SetModeValue(3, L"Mode Name", L"Evening");
            // This edit comes after the name was changed on disk, while the editor still holds
            // what it loaded earlier. Writing back that whole older copy would restore "Normal".
            Do(w, {"select", "phone-volume", "01"});
        },
        [](HWND w) {
            Do(w, {"click", "save"});
        },
        [](HWND w) {
            Do(w, {"click", "quit"});
        },
    });
    EXPECT_EQ(ModeValue(3, L"Mode Name"), L"Evening");
    EXPECT_EQ(ModeValue(3, L"Phone Volume"), L"1");
}

TEST_F(ModeEditorTest, TheEnableBoxIsAChangeThatTheQuestionOnQuitSaves) {
    Listing unchecked, underQuestion;
    // The third step is handed the question's window, so the editor's own is remembered here to
    // list it beneath.
    HWND editorWindow = nullptr;
    Edit({
        [&](HWND w) {
            editorWindow = w;
            Do(w, {"click", "enable"});
        },
        [&](HWND w) {
            unchecked = List(w);
            Do(w, {"click", "quit"});
        },
        [&](HWND w) {
            underQuestion = List(editorWindow);
            // An ASSERT inside a step leaves only that step, not the test.
            ASSERT_TRUE(IsSavePrompt(List(w)));
            // Saving from this question also closes the editor, so no further step is needed.
            Do(w, {"click", "Save"});
        },
    });
    EXPECT_EQ(unchecked.Named("enable").checked, std::optional<bool>(false));
    EXPECT_FALSE(unchecked.Named("system-volume").enabled);
    for (const char* name : {"save", "quit", "mode-selector", "category-selector"})
        EXPECT_FALSE(underQuestion.Named(name).enabled) << name << " while Quit asks";
    EXPECT_EQ(ModeValue(3, L"EnableVolume"), L"0");
}

// Follows the flag through two mode changes. Declining throws away the edit but leaves the flag
// set, so the next change asks again; only a save clears it.
TEST_F(ModeEditorTest, ChangingTheModeAsksWhileAChangeIsUnsavedAndDecliningKeepsTheFlag) {
    const std::vector<std::string> before = AllModeTexts();
    // One entry for each answer step, true where the question was up.
    std::vector<bool> asked;
    Listing onLoud, onSoft;
    auto choose = [&](const std::string& mode) {
        // The name is copied into the step because the argument is gone by the time Edit runs it.
        return [mode](HWND w) { Do(w, {"select", "mode-selector", mode}); };
    };
    auto answer = [&](const std::string& button) {
        return [&asked, button](HWND w) {
            // Without a question the step clicks nothing and only records that none came, so the
            // same helper serves both outcomes.
            const bool prompt = IsSavePrompt(List(w));
            asked.push_back(prompt);
            if (prompt)
                Do(w, {"click", button});
        };
    };
    Edit({
        [](HWND w) {
            Do(w, {"select", "phone-volume", "01"});
        },
        // Re-choosing the shown mode is no change of mode: nothing is asked or reloaded.
        choose("Normal"),
        answer("Quit"),
        choose("Loud"),
        answer("Quit"),  // declined: the edit is lost, the flag stays
        [&](HWND w) {
            onLoud = List(w);
            Do(w, {"select", "mode-selector", "Soft"});
        },
        answer("Save"),  // asked again although Loud was not edited; saves Loud
        [&](HWND w) {
            onSoft = List(w);
            Do(w, {"select", "mode-selector", "Quiet"});
        },
        answer("Save"),  // saved: nothing to ask
        [](HWND w) {
            Do(w, {"click", "quit"});
        },
    });
    // In order: Normal chosen again, Loud after the edit, Soft after the declined question, and
    // Quiet after the save.
    EXPECT_EQ(asked, (std::vector<bool>{false, true, true, false}));
    EXPECT_EQ(onLoud.Named("phone-volume").text, "05") << "Loud's own volume";
    EXPECT_EQ(onLoud.Named("category-selector").selected, 0) << "the category stays";
    EXPECT_EQ(onSoft.Named("phone-volume").text, "02");
    EXPECT_EQ(ModeText(3), before[2]) << "the declined edit never reached Normal's file";
    // Saving Loud wrote its own 5. The 01 picked while Normal was shown did not travel along with
    // the flag.
    EXPECT_EQ(ModeValue(4, L"Phone Volume"), L"5");
    EXPECT_EQ(ModeValue(4, L"Mode Name"), L"Loud");
}

// WM_CLOSE is the way out that discards: two edits are pending and neither a question nor a write
// may follow.
TEST_F(ModeEditorTest, WmCloseAfterEditsWritesNothingAndAsksNothing) {
    const std::vector<std::string> before = AllModeTexts();
    Edit({
        [](HWND w) {
            Do(w, {"select", "system-volume", "00"});
        },
        [](HWND w) {
            Do(w, {"click", "enable"});
        },
        [](HWND w) { SendMessageW(w, WM_CLOSE, 0, 0); },
    });
    EXPECT_EQ(uitest::CountWindowsTitled(L"MXBTools"), 0) << "no question left open";
    EXPECT_EQ(AllModeTexts(), before);
}

TEST_F(ModeEditorTest, SaveWritesTheShownModeAndClearsTheFlag) {
    // Starts as true so that the test also fails if the step that sets it is never reached.
    bool asked = true;
    Edit({
        [](HWND w) {
            Do(w, {"select", "speaker-volume", "01"});
        },
        [](HWND w) {
            Do(w, {"click", "save"});
        },
        [](HWND w) {
            Do(w, {"select", "mode-selector", "Loud"});
        },
        [&](HWND w) {
            asked = IsSavePrompt(List(w));
            // Quit on the question if there is one, otherwise the editor's own quit; their names
            // differ only by case.
            Do(w, {"click", asked ? "Quit" : "quit"});
        },
    });
    EXPECT_EQ(ModeValue(3, L"Speaker Volume"), L"1");
    EXPECT_FALSE(asked) << "nothing left to save";
}

// A failed save has to leave the flag set, or the edit would be lost without a question at the
// next mode change.
TEST_F(ModeEditorTest, ASaveThatCannotWriteLeavesTheChangeUnsaved) {
    const std::string before = ModeText(3);
    bool asked = false;
    {
        // Exists only inside this block, so the folder is read-only while the editor runs.
        mxbtest::ReadOnlyFolder locked(device.Host(ModesFolder()));
        Edit({
            [](HWND w) {
                Do(w, {"select", "speaker-volume", "01"});
            },
            [](HWND w) {
                Do(w, {"click", "save"});
            },
            [](HWND w) {
                Do(w, {"select", "mode-selector", "Loud"});
            },
            [&](HWND w) {
                asked = IsSavePrompt(List(w));
                Do(w, {"click", asked ? "Quit" : "quit"});
            },
            [](HWND w) {
                // The declined question left the flag set, so quit asks once more, and the next
                // step declines that as well to end the editor.
                Do(w, {"click", "quit"});
            },
            [](HWND w) {
                Do(w, {"click", "Quit"});
            },
        });
    }
    EXPECT_TRUE(asked) << "the edit was not saved: the mode change asks";
    EXPECT_EQ(ModeText(3), before);
}

// With mode 2 nameless, Normal is the second entry but still mode 3. Loading and saving must go by
// the mode's number, not by its position in the list.
TEST_F(ModeEditorTest, EntriesKeepTheirModesNumbersPastAModeWithoutAName) {
    mxbtest::SetModeValue(2, L"Mode Name", L"");
    // Differs from the 04 that Normal has at first, so the value shown proves which file was read.
    mxbtest::SetModeValue(3, L"System Volume", L"3");
    const std::string loud = ModeText(4);
    Listing listed;
    Edit({
        [](HWND w) {
            // Leaves Normal first, because choosing the mode already shown loads nothing.
            Do(w, {"select", "mode-selector", "Mute"});
        },
        [](HWND w) {
            Do(w, {"select", "mode-selector", "Normal"});
        },
        [&](HWND w) {
            listed = List(w);
            Do(w, {"select", "system-volume", "00"});
        },
        [](HWND w) {
            Do(w, {"click", "save"});
        },
        [](HWND w) {
            Do(w, {"click", "quit"});
        },
    });
    EXPECT_EQ(listed.Named("mode-selector").items,
              (std::vector<std::string>{"Mute", "Normal", "Loud", "Soft"}));
    EXPECT_EQ(listed.Named("system-volume").text, "03") << "Normal's own file, mode 3";
    EXPECT_EQ(ModeValue(3, L"System Volume"), L"0");
    EXPECT_EQ(ModeText(4), loud);
}

TEST_F(ModeEditorTest, BadModeFilesShowDefaultsAndChangeNothingOnDisk) {
    std::string binary;
    // The same bytes on each run. 37 is odd, so 256 steps reach each byte value once and the 512
    // characters hold each twice, zero and line breaks included.
    for (int i = 0; i < 512; ++i)
        binary += static_cast<char>((i * 37 + 11) % 256);
    struct Case {
        const char* name;
        std::function<void()> prepare;  // on mode 3, the current one
        const char* shown;              // the mode the editor opens on
        bool enabled;                   // the Volumes page
        const char* systemVolume;
    };
    // A mode without a readable name is not listed, so the editor falls back to Mute with Mute's
    // values. A name between binary data is enough to be listed as "Junk", with the page disabled
    // and the volume at 00. Without the Enable keys the stored volume 04 is still read, but the
    // page is disabled.
    const Case cases[] = {
        {"missing", [] { uitest::DeleteModeFile(3); }, "Mute", true, "01"},
        {"empty", [] { ASSERT_TRUE(platform::WriteDeviceFile(ModeFilePath(3), "")); }, "Mute", true,
         "01"},
        {"binary, without a name",
         [&] { ASSERT_TRUE(platform::WriteDeviceFile(ModeFilePath(3), binary)); }, "Mute", true,
         "01"},
        {"binary, with a name",
         [&] {
             ASSERT_TRUE(platform::WriteDeviceFile(ModeFilePath(3),
                                                   binary + "<Mode Name : Junk>" + binary));
         },
         "Junk", false, "00"},
        {"without Enable keys", [] { DropLines(3, {"<Enable"}); }, "Normal", false, "04"},
    };
    const std::string normal = ModeText(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Restores the file that the case before deleted or overwrote; only then does the case
        // prepare its own state.
        ASSERT_TRUE(platform::WriteDeviceFile(ModeFilePath(3), normal));
        c.prepare();
        // Taken after the preparation, so a deleted file is recorded as "<missing>" and must not
        // be created by the editor.
        const std::vector<std::string> before = AllModeTexts();
        Listing opened;
        Edit({[&](HWND w) {
            opened = List(w);
            Do(w, {"click", "quit"});
        }});
        const uitest::ListedControl& selector = opened.Named("mode-selector");
        ASSERT_GE(selector.selected, 0);
        EXPECT_EQ(selector.items[static_cast<std::size_t>(selector.selected)], c.shown);
        EXPECT_EQ(opened.Named("system-volume").enabled, c.enabled);
        EXPECT_EQ(opened.Named("system-volume").text, c.systemVolume);
        EXPECT_EQ(AllModeTexts(), before) << "nothing written without an edit and a save";
    }
}

// Compares screenshots, since the picture is not checked through the list of controls.
TEST_F(ModeEditorTest, TheModesPictureIsDrawnAtItsCornerAndFollowsTheMode) {
    QImage normal, loud;
    auto shot = [](HWND w) {
        const std::string png = uitest::Automate(w, "shot");
        // The image data may hold zero bytes, so it is passed with its size and not as text.
        return QImage::fromData(reinterpret_cast<const uchar*>(png.data()),
                                static_cast<int>(png.size()));
    };
    Edit({
        [&](HWND w) {
            normal = shot(w);
            Do(w, {"select", "mode-selector", "Loud"});
        },
        [&](HWND w) {
            loud = shot(w);
            Do(w, {"click", "quit"});
        },
    });
    ASSERT_FALSE(normal.isNull());
    const QRect picture(10, 10, 32, 32);
    // The point is 16 to the right of the picture's corner and 8 below it, which is (26, 18) in
    // the window.
    EXPECT_EQ(normal.pixelColor(10 + 16, 10 + 8), QColor(Qt::white))
        << "the built-in picture's white square";
    EXPECT_NE(normal.copy(picture), loud.copy(picture)) << "Loud's own picture after the change";
    // The lowest 120 rows must stay the same, so the difference above is not just a window that
    // was redrawn differently as a whole.
    EXPECT_EQ(normal.copy(QRect(0, 200, 240, 120)), loud.copy(QRect(0, 200, 240, 120)));
}

}  // namespace
