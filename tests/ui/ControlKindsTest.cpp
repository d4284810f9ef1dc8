// The control kinds as a window built on the shared layer has them, in the test's own process:
// what each kind does (the report list, the time picker, push-like check boxes and the list with
// an edit field of the mode editor's Time and Calendar pages among them); that only a person's tap,
// choice or edit, or a WM_COMMAND from anywhere, reaches the window as a command, with its
// notification code, never the program's own changes; the helpers that show, hide, move and fill
// controls; and what automation may touch.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTimer>
#include <functional>

#include "core/ModeFiles.h"
#include "platform/base/Text.h"
#include "platform/files/Files.h"
#include "support/InProcess.h"
#include "support/ProgramFiles.h"
#include "support/WindowTesting.h"
#include "ui/Automation.h"
#include "ui/PanelWindow.h"
#include "ui/ReportList.h"
#include "ui/TreeControl.h"
#include "ui/WindowOpeners.h"

using namespace core;

namespace {

using ui::ControlKind;
using ui::Text;

// The rows of kLayout in the same order, since each value indexes that table, the window's
// controls and a listing's controls alike. The #INDEX of a request counts the same way: kQuit is
// #10 and kField, the last, #15. A control added in the middle shifts the numbers written in the
// requests below.
enum Row {
    kList,
    kSorted,
    kCentred,
    kLeft,
    kSecret,
    kBox,
    kLabel,
    kPageA,
    kPageB,
    kAsk,
    kQuit,
    kReport,
    kTime,
    kDayA,
    kDayB,
    kField,
};
// The names are those the requests and listings use. For a drop-down list the height is that of
// the list when dropped: "list" has 150 here, and the closed control is expected to be lower.
const ui::ControlSpec kLayout[] = {
    {"list", ControlKind::DropDownList, nullptr, Text::Untranslated, 25, 35, 85, 150},
    {"sorted", ControlKind::DropDownList, nullptr, Text::Untranslated, 130, 10, 85, 100,
     0x50210103},
    {"centred", ControlKind::EditBox, L"", Text::Untranslated, 130, 35, 85, 20, 0x50810001},
    {"left", ControlKind::EditBox, L"", Text::Untranslated, 25, 152, 190, 20},
    {"secret", ControlKind::EditBox, L"", Text::Untranslated, 150, 127, 60, 18, 0x50810001},
    {"box", ControlKind::CheckBox, L"A text long enough to need a second line", Text::Untranslated,
     30, 50, 90, 40},
    {"label", ControlKind::CentredLabel, L"Centred", Text::Untranslated, 20, 100, 200, 20},
    {"page-a", ControlKind::Label, L"Page A", Text::Untranslated, 20, 180, 60, 15},
    {"page-b", ControlKind::Label, L"Page B", Text::Untranslated, 90, 180, 60, 15},
    {"ask", ControlKind::PushButton, L"Ask", Text::Untranslated, 10, 215, 60, 20},
    {"quit", ControlKind::PushButton, L"Quit", Text::Untranslated, 80, 215, 80, 20},
    // The kinds of the mode editor's Time and Calendar pages.
    {"report", ControlKind::ReportList, nullptr, Text::Untranslated, 15, 105, 170, 90, 0x50818201},
    {"time", ControlKind::TimePicker, nullptr, Text::Untranslated, 165, 80, 50, 20, 0x50810009},
    {"day-a", ControlKind::CheckBox, L"A", Text::Untranslated, 15, 80, 17, 20, 0x50011003},
    {"day-b", ControlKind::CheckBox, L"B", Text::Untranslated, 35, 80, 17, 20, 0x50011003},
    {"field", ControlKind::DropDownList, nullptr, Text::Untranslated, 60, 30, 65, 120, 0x50210002},
};

// One command as the window got it: the row of its control and the notification code. The default
// equality lets whole logs be compared at once, order included.
struct Received {
    int row;
    WORD code;
    bool operator==(const Received&) const = default;
};

// Lets a failed comparison print the control's name in place of bytes. The row must be a valid
// index into kLayout, as those noted by Command are.
std::ostream& operator<<(std::ostream& out, const Received& c) {
    return out << "{" << kLayout[c.row].name << ", " << c.code << "}";
}

// The window under test. Build makes one control for each row of kLayout and then changes many of
// them as a program would, while Command logs what reaches it. A test arranges its steps, calls
// Run, which lasts until the window is ended or closed, and reads the log afterwards.
class KindsWindow final : public ui::PanelWindow {
  public:
    KindsWindow() : PanelWindow(ui::kToolsTemplate) {}
    ui::ControlGroup controls;
    std::vector<Received> commands;  // in the order they came

    // Two of the labels as a group of their own, so that the group helpers can be tried on part of
    // the window while the other controls show that they were left alone.
    ui::ControlGroup Page() const { return {controls[kPageA], controls[kPageB]}; }

  protected:
    void Build() override {
        FullScreenSetUp(ui::kHideTaskBarSipAndStart, false);
        // The group has to keep the order of kLayout, since the Row values and the search in
        // Command both rest on it.
        controls = AddAll(kLayout, nullptr);
        Fill(controls[kList], {L"Mute", L"Quiet", L"Normal"});
        for (const wchar_t* entry : {L"loud", L"Mute", L"quiet", L"Alarm"})
            AddEntry(controls[kSorted], entry);
        // Of "1234567890" typed by a person, this limit lets "12345678" through.
        LimitText(controls[kSecret], 8);
        SetPasswordChar(controls[kSecret], L'*');
        // The program's own changes: none of them is a command.
        SelectEntry(controls[kList], 1);
        SetText(controls[kCentred], L"set by the program");
        SetChecked(controls[kBox], true);
        // The column titles are translated while the window is built, so a test that wants them in
        // another language writes the language file before it makes the window.
        ui::LanguageFile language;
        AddColumn(controls[kReport], language.Translate(L"Days"), 110);
        AddColumn(controls[kReport], language.Translate(L"Time"), 58);
        // Both rows go in at index 0, so the later one pushes the earlier one down: "second" is
        // row 0 and "first" row 1.
        InsertRow(controls[kReport], 0, {L"first", L"1:1"});
        InsertRow(controls[kReport], 0, {L"second", L"2:2"});
        // SYSTEMTIME has the day of the week before the day: this is Friday, 18 December 2026,
        // 18:07:05. The picker is expected to show 18:07 of it.
        SetTime(controls[kTime], SYSTEMTIME{2026, 12, 5, 18, 18, 7, 5, 0});
        SetChecked(controls[kDayB], true);
        // The empty entry counts too, so "Business" is entry 1 and "Meeting" entry 2. Filling
        // chooses none of them.
        Fill(controls[kField], {L"", L"Business", L"Meeting"});
    }
    // The control is matched by its pointer, and the position found becomes the row. The command
    // is logged before anything is done about it, so the click that opens the box or ends the
    // window is in the log as well.
    void Command(QWidget* control, WORD code) override {
        for (std::size_t row = 0; row < controls.size(); ++row)
            if (controls[row] == control)
                commands.push_back({static_cast<int>(row), code});
        // This call stays inside Command until the box is closed, with the box's own loop running
        // meanwhile. The covered window is tested during that time.
        if (control == controls[kAsk])
            ui::AskConfirm(L"Covered?", L"Yes", L"");
        if (control == controls[kQuit])
            End(0);
    }
};

class ControlKinds : public ::testing::Test {
  protected:
    mxbtest::TempDevice device;
    void SetUp() override {
        uitest::EnsureInProcessApplication();
        mxbtest::PrepareProgramFiles();
    }
    // A listing is a snapshot of the moment it is asked for, so tests take a new one after each
    // change they want to see.
    static uitest::Listing List(HWND window) {
        return uitest::ParseListing(uitest::Automate(window, "list"));
    }
};

TEST_F(ControlKinds, OnlyAPersonsActionsAreCommandsEachWithItsNotificationCode) {
    KindsWindow window;
    uitest::Listing before, after;
    // What a request starts happens from the loop, after the step that sent it has returned. That
    // is why each step sends one request at the end, and its effect is read in a later step:
    // "after" is listed once the choice, the typing and the click are all done.
    uitest::InTurns(
        L"MXBTools",
        {
            [&](HWND w) {
                before = List(w);
                uitest::Automate(w, "select\nlist\nNormal");
            },
            [&](HWND w) { uitest::Automate(w, "type\nleft\ntyped by a person"); },
            [&](HWND w) { uitest::Automate(w, "click\nA text long enough to need a second line"); },
            // Opened and closed again without a choice.
            [&](HWND w) { uitest::Automate(w, "dropdown\nlist\nopen"); },
            [&](HWND w) { uitest::Automate(w, "dropdown\nlist\nclose"); },
            [&](HWND w) {
                after = List(w);
                uitest::Automate(w, "click\nQuit");
            },
        });
    window.Run();

    // A choice makes three commands, with the selection's change between the opening and the
    // closing; opening and closing without a choice makes two. The whole typed text counts as one
    // change. Nothing stands for what Build set, and the last entry is the click that ends the
    // run.
    const std::vector<Received> expected = {
        {kList, ui::CBN_DROPDOWN}, {kList, ui::CBN_SELCHANGE}, {kList, ui::CBN_CLOSEUP},
        {kLeft, ui::EN_CHANGE},    {kBox, ui::BN_CLICKED},     {kList, ui::CBN_DROPDOWN},
        {kList, ui::CBN_CLOSEUP},  {kQuit, ui::BN_CLICKED},
    };
    EXPECT_EQ(window.commands, expected);
    ASSERT_EQ(before.controls.size(), std::size(kLayout));
    EXPECT_EQ(before.Named("list").items, (std::vector<std::string>{"Mute", "Quiet", "Normal"}));
    EXPECT_EQ(before.Named("list").selected, 1);
    EXPECT_LT(before.Named("list").height, 150)
        << "the closed list; it drops down to its table height";
    EXPECT_EQ(before.Named("centred").text, "set by the program");
    EXPECT_EQ(before.Named("box").checked, std::optional<bool>(true));
    // "Normal" is entry 2, where the program had chosen entry 1. The box was checked by the
    // program, so the person's one click clears it.
    EXPECT_EQ(after.Named("list").selected, 2);
    EXPECT_EQ(after.Named("left").text, "typed by a person");
    EXPECT_EQ(after.Named("box").checked, std::optional<bool>(false));
}

TEST_F(ControlKinds, AWmCommandFromAnotherProcessCarriesItsNotificationCode) {
    KindsWindow window;
    uitest::ProgramRuns runs;
    const WORD codes[] = {ui::CBN_CLOSEUP, ui::CBN_SELCHANGE, ui::EN_CHANGE};
    std::vector<Received> expected;
    uitest::WhenWindowIsUp(L"MXBTools", [&](HWND w) {
        // The handles are known only once the window is up. The listing has the controls in the
        // order of kLayout, so a Row value finds the right one.
        const uitest::Listing listing = List(w);
        for (WORD code : codes) {
            // Each code goes to a control that can send it: EN_CHANGE belongs to an edit box, the
            // two CBN codes to a list.
            const int row = code == ui::EN_CHANGE ? kLeft : kList;
            expected.push_back({row, code});
            // The code is the high word of wParam and the control's handle is lParam. The low
            // word, the control's id, is 0 for all three, so the handle alone tells which control
            // is meant.
            runs.StartHost(mxbtest::BuiltProgram("mxbdevice"),
                           {"send", "MXBTools", "WM_COMMAND", std::to_string(MAKEWPARAM(0, code)),
                            listing.controls[row].handle});
        }
        // The senders wait for this process, which answers them from its loop meanwhile.
        auto* poll = new QTimer;
        // Captured by value below, like w and poll, because these locals are gone when the timer
        // fires. The window and the codes live until after Run, so references to them hold.
        auto started = std::chrono::steady_clock::now();
        QObject::connect(poll, &QTimer::timeout, [&window, &codes, w, poll, started] {
            // The window closes when all three commands have come or after twenty seconds. A
            // sender that fails thus ends in a failed comparison, not in a test that hangs.
            if (window.commands.size() < std::size(codes) &&
                std::chrono::steady_clock::now() - started < std::chrono::seconds(20))
                return;
            poll->deleteLater();
            SendMessageW(w, WM_CLOSE, 0, 0);
        });
        poll->start(5);
    });
    window.Run();
    // The three codes differ from one another, so sorting by code alone brings both logs into one
    // order.
    std::sort(expected.begin(), expected.end(),
              [](const Received& a, const Received& b) { return a.code < b.code; });
    std::sort(window.commands.begin(), window.commands.end(),
              [](const Received& a, const Received& b) { return a.code < b.code; });
    EXPECT_EQ(window.commands, expected) << "the senders ran side by side, in any order";
}

TEST_F(ControlKinds, SortedListsLimitedAndPasswordFieldsShowWhatTheScreenShows) {
    KindsWindow window;
    uitest::Listing typed;
    std::wstring secret, setByProgram;
    std::vector<std::wstring> listedTitles;
    uitest::InTurns(L"MXBTools",
                    {
                        [&](HWND w) { uitest::Automate(w, "type\nsecret\n1234567890"); },
                        [&](HWND w) {
                            // The listing and the typed text are taken before SetText replaces
                            // them. TextOf gives the field's real text, while the listing gives
                            // what the screen shows.
                            typed = List(w);
                            secret = window.TextOf(window.controls[kSecret]);
                            window.SetText(window.controls[kSecret], L"4321");
                            setByProgram = window.TextOf(window.controls[kSecret]);
                            // Only children of this window are collected, so a title from
                            // elsewhere on the device cannot satisfy the search. The four stars
                            // stand for "4321"; the typed text would have shown eight, so they
                            // also prove that the window list follows the program's change.
                            for (const platform::WindowInfo& info : platform::ListWindows())
                                if (info.parent == w)
                                    listedTitles.push_back(info.title);
                            SendMessageW(w, WM_CLOSE, 0, 0);
                        },
                    });
    window.Run();
    // Build adds them as loud, Mute, quiet, Alarm. An order by character code would put "Mute"
    // before "loud", since capitals come first there.
    EXPECT_EQ(typed.Named("sorted").items,
              (std::vector<std::string>{"Alarm", "loud", "Mute", "quiet"}))
        << "CBS_SORT: in alphabetical order, letter case aside";
    const uitest::ListedControl& field = typed.Named("secret");
    EXPECT_TRUE(field.password);
    EXPECT_EQ(field.text, "********") << "the screen's characters, never the typed ones";
    EXPECT_EQ(secret, L"12345678") << "a person can type no more than the limit";
    EXPECT_EQ(setByProgram, L"4321");
    EXPECT_NE(std::find(listedTitles.begin(), listedTitles.end(), L"****"), listedTitles.end())
        << "the device's window list holds the field's text as the screen shows it";
    EXPECT_EQ(std::find(listedTitles.begin(), listedTitles.end(), L"4321"), listedTitles.end());
}

TEST_F(ControlKinds, ListsFindEntriesByTheirBeginningAndKeepTheirSelectionWhenEntriesComeIn) {
    KindsWindow window;
    struct Case {
        const char* name;
        const wchar_t* prefix;
        // The search begins at the entry after this one, goes round past the end and looks at this
        // one last; -1 begins at entry 0. For "MU" from 0 it passes "loud" at 1 and finds "Mute"
        // at 2. For "al" from 0 it tries 1, 2 and 3 and comes back to "Alarm" at 0.
        int start;
        // The position in the sorted list, or -1 when no entry begins with the text.
        int found;
    };
    // The sorted list holds "Alarm", "loud", "Mute", "quiet".
    const Case cases[] = {
        {"after the start, letter case aside", L"MU", 0, 2},
        {"wrapping round past the last entry", L"al", 0, 0},
        {"the start itself comes last", L"loud", 1, 1},
        {"from the first entry", L"alarm", -1, 0},
        {"an empty text begins every entry: the one after the start", L"", 1, 2},
        {"a text longer than every entry", L"loudest", 0, -1},
        {"no entry begins so", L"x", 0, -1},
    };
    std::vector<int> found;
    int selectedAfterAdding = 0, selectedAfterMore = 0;
    uitest::WhenWindowIsUp(L"MXBTools", [&](HWND w) {
        for (const Case& c : cases)
            found.push_back(
                window.FindEntryStartingWith(window.controls[kSorted], c.prefix, c.start));
        // Read before SelectEntry, so it still tells what the adding in Build left.
        selectedAfterAdding = window.SelectedEntry(window.controls[kSorted]);
        window.SelectEntry(window.controls[kSorted], 1);
        // "Beep" belongs between "Alarm" and "loud", so it takes position 1 and moves the chosen
        // "loud" from 1 to 2. A selection kept as a bare number would now point at "Beep".
        window.AddEntry(window.controls[kSorted], L"Beep");
        selectedAfterMore = window.SelectedEntry(window.controls[kSorted]);
        SendMessageW(w, WM_CLOSE, 0, 0);
    });
    window.Run();
    // The loop below reads one result for each case, so it must not run if the step never filled
    // them in.
    ASSERT_EQ(found.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(found[i], cases[i].found) << cases[i].name;
    EXPECT_EQ(selectedAfterAdding, -1) << "adding entries selects none of them";
    EXPECT_EQ(selectedAfterMore, 2) << "\"loud\" stays chosen, one further down";
}

TEST_F(ControlKinds, GroupsAreShownHiddenMovedAndEnabledAsAWholeAndTheDeviceListFollows) {
    KindsWindow window;
    uitest::Listing hidden, moved;
    std::vector<bool> listedVisible;
    uitest::InTurns(L"MXBTools", {
                                     [&](HWND w) {
                                         window.ShowGroup(window.Page(), false);
                                         hidden = List(w);
                                         // Read in the same step, before the labels are shown
                                         // again: the device's list has to follow at once. The
                                         // expected value has two entries, so a label missing from
                                         // that list fails as well.
                                         for (const auto& info : platform::ListWindows())
                                             if (info.title == L"Page A" || info.title == L"Page B")
                                                 listedVisible.push_back(info.visible);
                                         window.ShowGroup(window.Page(), true);
                                         // Showing and enabling are separate: after this the
                                         // labels are visible and yet disabled.
                                         window.EnableGroup(window.Page(), false);
                                         // Only the first label of the group is moved. The four
                                         // numbers are x, y, width and height, in the same units a
                                         // listing gives back.
                                         window.Move(window.controls[kPageA], 5, 60, 230, 120);
                                         moved = List(w);
                                         SendMessageW(w, WM_CLOSE, 0, 0);
                                     },
                                 });
    window.Run();
    EXPECT_FALSE(hidden.Named("page-a").visible);
    EXPECT_FALSE(hidden.Named("page-b").visible);
    EXPECT_TRUE(hidden.Named("quit").visible);
    EXPECT_EQ(listedVisible, (std::vector<bool>{false, false})) << "the device's window list";
    const uitest::ListedControl& a = moved.Named("page-a");
    EXPECT_TRUE(a.visible);
    EXPECT_FALSE(a.enabled);
    EXPECT_FALSE(moved.Named("page-b").enabled);
    EXPECT_EQ(std::vector<double>({a.x, a.y, a.width, a.height}),
              std::vector<double>({5, 60, 230, 120}));
}

TEST_F(ControlKinds, AControlIsNamedByItsNameIndexOrTextAndOnlyAsItsKind) {
    struct Case {
        const char* name;
        std::string request;
        // A part of the message is enough, so each case names just the words that tell its reason
        // from the others.
        const char* error;  // nullptr: accepted
    };
    // Positions and indexes count from 0. The sorted list has four entries, so its #3 is "quiet",
    // while the list of three ends at #2 and refuses #3. The report's two rows are 0 and 1, so row
    // 2 is refused; and with kField at 15, #16 is the first index without a control.
    const Case cases[] = {
        {"by name", "click\nquit", nullptr},
        {"by #INDEX", "click\n#10", nullptr},
        {"by a bare index, as before", "click\n10", nullptr},
        {"by text", "click\nQuit", nullptr},
        {"an entry by #POSITION", "select\nsorted\n#3", nullptr},
        {"an entry by text", "select\nsorted\nloud", nullptr},
        {"an unknown name", "click\nnothing", "no button named or showing \"nothing\""},
        {"an index past the last control", "click\n#16", "no control with index #16"},
        {"a label is no button", "click\nlabel", "is not a button"},
        {"a list is no edit box", "type\nlist\nabc", "is not a edit"},
        {"an entry the list lacks", "select\nlist\nLoud", "has no entry \"Loud\""},
        {"a position past the entries", "select\nlist\n#3", "has no entry \"#3\""},
        {"a tree verb on a list", "tree\nlist\ntap\n", "is not a tree"},
        {"a drop-down that neither opens nor closes", "dropdown\nlist\nshut", "open or close"},
        {"a row by its index", "row\nreport\n1", nullptr},
        {"a row past the last", "row\nreport\n2", "has no row 2"},
        {"a row that is no number", "row\nreport\nfirst", "has no row first"},
        {"rows of a list that has none", "row\nfield\n0", "is not a report"},
        {"an edit past the last row", "label\nreport\n5\nx", "has no row 5"},
        {"a time of the picker's form", "type\ntime\n23:59", nullptr},
        {"an hour of 24", "type\ntime\n24:00", "no time of the form H:mm"},
        {"no time at all", "type\ntime\nsoon", "no time of the form H:mm"},
        {"seconds the picker does not show", "type\ntime\n7:05:30", "no time of the form H:mm"},
        {"typing into a list's edit field", "type\nfield\nTravel", nullptr},
        {"typing into a button", "type\nquit\nx", "is not a edit"},
    };
    KindsWindow window;
    std::vector<std::string> answers;
    uitest::WhenWindowIsUp(L"MXBTools", [&](HWND w) {
        for (const Case& c : cases) {
            // Each request is checked when it comes; what it does follows from the loop (the
            // first "quit" ends the window), so the window is still as built for the next one.
            platform::Result<std::string> answer = ui::AnswerAutomation(w, c.request);
            // An accepted request is noted as an empty text, whatever it answered, and a refused
            // one by its message.
            answers.push_back(answer ? "" : answer.message());
        }
    });
    window.Run();
    ASSERT_EQ(answers.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        if (!cases[i].error) {
            EXPECT_EQ(answers[i], "");
        } else {
            // An accepted request fails here too, because its empty text cannot contain the
            // expected words.
            EXPECT_NE(answers[i].find(cases[i].error), std::string::npos) << answers[i];
        }
    }
}

// A hidden dialog has either ended or opened another one over itself (MenuWindowTest has the
// hidden menu under the tools window).
TEST_F(ControlKinds, AFingerCannotReachADisabledOrCoveredWindow) {
    struct Case {
        const char* name;
        // Takes both the window and its handle: one case disables the widget directly, the other
        // sends a request to the handle.
        std::function<void(KindsWindow&, HWND)> makeUnreachable;
        const char* error;
    };
    const Case cases[] = {
        {"disabled", [](KindsWindow& k, HWND) { k.setEnabled(false); }, "the window is disabled"},
        {"covered by a message box it opened",
         [](KindsWindow&, HWND w) { uitest::Automate(w, "click\nask"); },
         "the window is covered by a modal window"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KindsWindow window;
        std::string refused;
        uitest::Listing listing;
        uitest::WhenWindowIsUp(L"MXBTools", [&](HWND handle) {
            c.makeUnreachable(window, handle);
            // After what the step started from the loop: the message box's own run, if any.
            QTimer::singleShot(0, [&, handle] {
                // Tried while the window cannot be reached. The refusal comes back with the answer
                // itself, and the log checked after the run shows that no click followed.
                platform::Result<std::string> click = ui::AnswerAutomation(handle, "click\nquit");
                refused = click ? "" : click.message();
                listing = List(handle);
                // The box has the same title as the window, so the one found is the box only if
                // its handle differs. It must be closed first, because it runs inside the window's
                // Command. In the disabled case the window finds itself and nothing is closed
                // here.
                if (HWND top = FindWindowW(nullptr, L"MXBTools"); top != handle)
                    SendMessageW(top, WM_CLOSE, 0, 0);
                // Left to a later turn of the loop, so that the box's run can end before the
                // window under it is told to close.
                QTimer::singleShot(0, [handle] { SendMessageW(handle, WM_CLOSE, 0, 0); });
            });
        });
        window.Run();
        EXPECT_NE(refused.find(c.error), std::string::npos) << refused;
        // Opening the box takes a click on "ask", which is logged; disabling the window logs
        // nothing. Either log is right, as long as "quit" is not in it.
        const std::vector<Received> asked = {{kAsk, ui::BN_CLICKED}};
        EXPECT_TRUE(window.commands.empty() || window.commands == asked) << "never the quit";
        for (const uitest::ListedControl& control : listing.controls)
            EXPECT_FALSE(control.visible) << control.name;
    }
}

TEST_F(ControlKinds, EachKindBehavesAsThePhonesControlOfThatKind) {
    KindsWindow window;
    // Nothing needs to be done in the window, so it closes as soon as it is up. Its controls live
    // as long as the window object, which is why they can still be examined after Run.
    uitest::WhenWindowIsUp(L"MXBTools", [&](HWND handle) { SendMessageW(handle, WM_CLOSE, 0, 0); });
    window.Run();
    // The casts here and below are unchecked: they hold because kLayout gives these rows the
    // matching kinds. Changing a row's kind there means changing its cast here.
    auto* list = static_cast<QComboBox*>(window.controls[kList]);
    EXPECT_FALSE(list->isEditable()) << "a drop-down list, not a combo box with an edit field";
    // Build fills in three entries, and all of them should show without scrolling.
    EXPECT_GE(list->maxVisibleItems(), 3);
    EXPECT_TRUE(static_cast<QLineEdit*>(window.controls[kCentred])->alignment() & Qt::AlignHCenter);
    EXPECT_TRUE(static_cast<QLineEdit*>(window.controls[kLeft])->alignment() & Qt::AlignLeft);
    EXPECT_TRUE(static_cast<QLabel*>(window.controls[kLabel])->alignment() & Qt::AlignHCenter);
    EXPECT_TRUE(static_cast<QLabel*>(window.controls[kLabel])->wordWrap());
    EXPECT_EQ(window.controls[kLabel]->focusPolicy(), Qt::NoFocus) << "no WS_TABSTOP";
    EXPECT_NE(window.controls[kQuit]->focusPolicy(), Qt::NoFocus) << "WS_TABSTOP";
    // Edit boxes and lists keep the system's colours; the panel's are for the rest.
    EXPECT_EQ(window.controls[kLeft]->palette().color(QPalette::Base),
              QApplication::palette().color(QPalette::Base));
    EXPECT_EQ(window.palette().color(QPalette::Window), QColor(0x59, 0x7B, 0x88));
    EXPECT_EQ(window.controls[kQuit]->palette().color(QPalette::ButtonText),
              QColor(0xDF, 0xEF, 0xF9));
}

TEST_F(ControlKinds, TheReportListShowsTranslatedColumnsAndRowsInsertedAtTheTop) {
    // Written before the window is made, because Build asks for the translations of the titles.
    ASSERT_TRUE(platform::WriteDeviceFile(
        LanguageFilePath(), "<Language>\r\n\t<Days : Jours>\r\n\t<Time : Heure>\r\n"));
    KindsWindow window;
    uitest::Listing built, changed;
    int markAfterInsert = 0, markAfterDelete = 0, markAfterClear = 0;
    uitest::InTurns(L"MXBTools", {
                                     [&](HWND w) {
                                         built = List(w);
                                         // Chooses "first", the lower of the two rows. The next
                                         // step relies on that choice.
                                         uitest::Automate(w, "row\nreport\n1");
                                     },
                                     [&](HWND w) {
                                         QWidget* report = window.controls[kReport];
                                         // A row above the chosen one moves it down, still chosen.
                                         window.InsertRow(report, 0, {L"third", L"3:3"});
                                         // The chosen row was 1, and the one inserted above it
                                         // makes it 2.
                                         markAfterInsert = window.SelectionMark(report);
                                         // Listed before the rows are deleted, so it shows all
                                         // three with the chosen one at the bottom.
                                         changed = List(w);
                                         window.DeleteRow(report, markAfterInsert);
                                         markAfterDelete = window.SelectionMark(report);
                                         window.DeleteAllRows(report);
                                         markAfterClear = window.SelectionMark(report);
                                         SendMessageW(w, WM_CLOSE, 0, 0);
                                     },
                                 });
    window.Run();
    const uitest::ListedControl& report = built.Named("report");
    EXPECT_EQ(report.kind, "report");
    EXPECT_EQ(report.columns, (std::vector<std::string>{"Jours", "Heure"}));
    EXPECT_EQ(report.widths, (std::vector<int>{110, 58})) << "layout units";
    EXPECT_EQ(report.RowTexts(), (std::vector<std::string>{"second|2:2", "first|1:1"}));
    EXPECT_EQ(report.mark, -1) << "no row is chosen until the person chooses one";
    EXPECT_EQ(markAfterInsert, 2);
    EXPECT_EQ(changed.Named("report").RowTexts(),
              (std::vector<std::string>{"third|3:3", "second|2:2", "first|1:1"}));
    EXPECT_TRUE(changed.Named("report").rows[2].selected);
    EXPECT_EQ(markAfterDelete, 1) << "the row after the deleted one is chosen now";
    EXPECT_EQ(markAfterClear, -1);
    // The run ends by WM_CLOSE and not by the Quit button, whose click would be in the log.
    EXPECT_EQ(window.commands, std::vector<Received>{}) << "taps on rows are no commands";
}

TEST_F(ControlKinds, AnInPlaceEditOfARowIsKeptOnlyWhenTheWindowAcceptsIt) {
    KindsWindow window;
    uitest::Listing refused, accepted;
    // Filled by the callback set in the second step, so it lists the edits the window was asked
    // about.
    std::vector<std::pair<int, std::string>> asked;
    uitest::InTurns(
        L"MXBTools",
        {
            [&](HWND w) { uitest::Automate(w, "label\nreport\n0\nTyped"); },
            [&](HWND w) {
                // Taken before the callback is set, so it shows what became of the first edit when
                // nobody answered it. With the callback in place earlier, "Typed" would have been
                // accepted.
                refused = List(w);
                // A window that says yes, to show that the edit reached it.
                static_cast<ui::ReportList*>(window.controls[kReport])->acceptLabelEdit =
                    [&asked](int row, const QString& text) {
                        asked.emplace_back(row, text.toStdString());
                        return true;
                    };
                uitest::Automate(w, "label\nreport\n1\nKept");
            },
            [&](HWND w) {
                accepted = List(w);
                SendMessageW(w, WM_CLOSE, 0, 0);
            },
        });
    window.Run();
    EXPECT_EQ(refused.Named("report").RowTexts(),
              (std::vector<std::string>{"second|2:2", "first|1:1"}))
        << "a window that does not answer keeps the rows as they are";
    EXPECT_EQ(asked, (std::vector<std::pair<int, std::string>>{{1, "Kept"}}));
    // The edit replaces the text of the first column; the time beside it stays "1:1".
    EXPECT_EQ(accepted.Named("report").RowTexts(),
              (std::vector<std::string>{"second|2:2", "Kept|1:1"}));
    EXPECT_EQ(window.commands, std::vector<Received>{});
}

TEST_F(ControlKinds, ThePickerDaysAndEditFieldDoWhatAPersonDoes) {
    KindsWindow window;
    uitest::Listing before, after;
    SYSTEMTIME picked{};
    std::wstring typed;
    int selectedAfterTyping = 0;
    uitest::InTurns(L"MXBTools", {
                                     [&](HWND w) {
                                         before = List(w);
                                         // The listing above it is taken first, in the same step,
                                         // and so still shows the 18:07 set by Build.
                                         uitest::Automate(w, "type\ntime\n7:05");
                                     },
                                     [&](HWND w) { uitest::Automate(w, "click\nday-a"); },
                                     [&](HWND w) { uitest::Automate(w, "click\nday-b"); },
                                     [&](HWND w) { uitest::Automate(w, "select\nfield\nMeeting"); },
                                     [&](HWND w) {
                                         // Listed before the typing, because that ends the choice
                                         // of "Meeting": the listing has entry 2 chosen, and the
                                         // last step finds -1.
                                         after = List(w);
                                         uitest::Automate(w, "type\nfield\nHoliday");
                                     },
                                     [&](HWND w) {
                                         // The window's own helpers are read before the click that
                                         // ends it. They must agree with what the listing showed:
                                         // 7:05 comes back as hour 7 and minute 5.
                                         picked = window.TimeOf(window.controls[kTime]);
                                         typed = window.TextOf(window.controls[kField]);
                                         selectedAfterTyping =
                                             window.SelectedEntry(window.controls[kField]);
                                         uitest::Automate(w, "click\nquit");
                                     },
                                 });
    window.Run();
    EXPECT_EQ(before.Named("time").kind, "time");
    EXPECT_EQ(before.Named("time").text, "18:07") << "H:mm, no seconds";
    EXPECT_EQ(before.Named("day-a").checked, std::optional<bool>(false));
    EXPECT_EQ(before.Named("day-b").checked, std::optional<bool>(true));
    EXPECT_TRUE(before.Named("field").editable);
    EXPECT_EQ(before.Named("field").selected, -1);
    EXPECT_EQ(after.Named("time").text, "7:05");
    EXPECT_EQ(after.Named("day-a").checked, std::optional<bool>(true));
    EXPECT_EQ(after.Named("day-b").checked, std::optional<bool>(false));
    EXPECT_EQ(after.Named("field").selected, 2);
    EXPECT_EQ(after.Named("field").text, "Meeting");
    EXPECT_EQ(picked.wHour, 7);
    EXPECT_EQ(picked.wMinute, 5);
    EXPECT_EQ(typed, L"Holiday");
    EXPECT_EQ(selectedAfterTyping, -1) << "the typed text is no entry";
    // Typing into the list's field arrives as the list's CBN_EDITCHANGE, where a plain edit box
    // sends EN_CHANGE. It comes once for the whole word, as does each tap on a day.
    const std::vector<Received> expected = {
        {kDayA, ui::BN_CLICKED},     {kDayB, ui::BN_CLICKED},   {kField, ui::CBN_DROPDOWN},
        {kField, ui::CBN_SELCHANGE}, {kField, ui::CBN_CLOSEUP}, {kField, ui::CBN_EDITCHANGE},
        {kQuit, ui::BN_CLICKED},
    };
    EXPECT_EQ(window.commands, expected) << "the picker sends nothing";
}

TEST_F(ControlKinds, TheTimePickerAndAListsEditFieldShowTheirTextsWholeAndAListAPathsFileName) {
    KindsWindow window;
    std::vector<std::pair<std::string, bool>> times;  // the time, whether its digits fit
    uitest::Listing listed;
    // Measures the text now in the picker with the font its field really uses. A smaller font and
    // a wider field can therefore both make the digits fit.
    const auto digitsFit = [&window] {
        const auto* field = window.controls[kTime]->findChild<QLineEdit*>();
        // The line edit keeps a margin of two pixels at each side and a pixel for its cursor.
        const int room = field->contentsRect().width() - 5;
        return QFontMetrics(field->font()).horizontalAdvance(field->text()) <= room;
    };
    // The steps are collected first because the loop adds two for each time: one types it, and the
    // next measures it when the picker shows it.
    std::vector<std::function<void(HWND)>> steps;
    for (const char* time : {"22:00", "0:00", "18:07", "23:59"}) {
        // The time is captured by value, since the steps run long after this loop has ended. The
        // results they write to are locals of the test, which last until Run returns.
        steps.push_back(
            [time](HWND w) { uitest::Automate(w, std::string("type\ntime\n") + time); });
        steps.push_back([&, time](HWND) { times.emplace_back(time, digitsFit()); });
    }
    // A list's edit field shows a chosen entry from its start, in a font that holds it.
    bool fieldFits = false;
    steps.push_back([](HWND w) { uitest::Automate(w, "select\nfield\nBusiness"); });
    // A step of its own, so that the choice made by the one before has reached the field.
    steps.push_back([&](HWND) {
        const auto* field = window.controls[kField]->findChild<QLineEdit*>();
        // QLineEdit scrolls to keep its cursor in view, so a cursor at 0 means the start of the
        // text is what shows. The width is checked as well, because a text may begin at its start
        // and still be cut at its end.
        fieldFits = field->cursorPosition() == 0 &&
                    QFontMetrics(field->font()).horizontalAdvance(field->text()) <=
                        field->contentsRect().width() - 5;
    });
    // An edit box shows a text the window sets, longer than the box, from its start.
    bool editFromStart = false;
    steps.push_back([&](HWND) {
        window.SetText(window.controls[kCentred], L"+44 1234 567890123 and more digits");
        editFromStart =
            static_cast<const QLineEdit*>(window.controls[kCentred])->cursorPosition() == 0;
    });
    steps.push_back([&](HWND w) {
        // The path takes the place of the earlier entries, so entry 0 chosen next is the path and
        // not "Mute".
        window.Fill(window.controls[kList], {L"\\windows\\rings\\Ring.wav"});
        window.SelectEntry(window.controls[kList], 0);
        listed = List(w);
        uitest::Automate(w, "click\nquit");
    });
    uitest::InTurns(L"MXBTools", std::move(steps));
    window.Run();
    for (const auto& [time, fits] : times)
        EXPECT_TRUE(fits) << time;
    EXPECT_TRUE(fieldFits) << "Business, whole in the edit field";
    EXPECT_TRUE(editFromStart) << "the number's start shows, as the phone's edit box shows it";
    const uitest::ListedControl& path = listed.Named("list");
    // The entry's text keeps the full path; only what is drawn is shortened. Code that reads the
    // choice therefore still gets a path it can use.
    EXPECT_EQ(path.text, "\\windows\\rings\\Ring.wav");
    EXPECT_NE(path.shown.find("\xE2\x80\xA6\\Ring.wav"), std::string::npos)
        << "the folders give way to an ellipsis, the file name stays whole: " << path.shown;
}

TEST_F(ControlKinds, TheTreeScrollsSidewaysToANameWiderThanItself) {
    // The tree is used without a window of the shared layer around it; it needs only the
    // application that SetUp has made.
    ui::TreeControl tree(0x50800007, 1, nullptr);
    tree.resize(100, 100);
    const QString name = QStringLiteral("MXBMenuShortCut.exe, a name wider than the tree");
    tree.InsertItem(nullptr, name, 4, false);
    tree.show();
    // Showing the tree does not settle its layout at once. The events still waiting are handled
    // here, so that the column's width and the scroll bar's range are final when they are read.
    QApplication::processEvents();
    EXPECT_GE(tree.columnWidth(0), tree.fontMetrics().horizontalAdvance(name))
        << "the name whole, not ending in an ellipsis";
    // A maximum of 0 would mean there is nothing to scroll to, and the end of the name would stay
    // out of reach however wide the column is.
    EXPECT_GT(tree.horizontalScrollBar()->maximum(), 0) << "reached by scrolling sideways";
}

}  // namespace
