// The control kinds of the mode editor's Time and Calendar pages, in the test's own process: the
// report list (translated headers, rows at the top, the selection mark, in-place edits the
// window refuses), the time picker, push-like check boxes and the drop-down list with an edit
// field; what a person's actions on them send the window, and what automation lists and does.
#include <gtest/gtest.h>

#include "InProcess.h"
#include "WindowTesting.h"
#include "core/ModeFiles.h"
#include "platform/files/Files.h"
#include "support/ProgramFiles.h"
#include "ui/Automation.h"
#include "ui/PanelWindow.h"
#include "ui/ReportList.h"

namespace {

using ui::ControlKind;
using ui::Text;

// Indexes both kLayout and the controls AddAll makes from it, so the order here must be the order
// of the table's rows.
enum Row { kReport, kTime, kDayA, kDayB, kField, kQuit };
// The first column is the name that automation requests and Listing::Named use. The texts are
// marked untranslated; the two column headers are the ones this window translates, in Build.
const ui::ControlSpec kLayout[] = {
    {"report", ControlKind::ReportList, nullptr, Text::Untranslated, 15, 105, 170, 90, 0x50818201},
    {"time", ControlKind::TimePicker, nullptr, Text::Untranslated, 165, 80, 50, 20, 0x50810009},
    {"day-a", ControlKind::CheckBox, L"A", Text::Untranslated, 15, 80, 17, 20, 0x50011003},
    {"day-b", ControlKind::CheckBox, L"B", Text::Untranslated, 35, 80, 17, 20, 0x50011003},
    {"field", ControlKind::DropDownList, nullptr, Text::Untranslated, 60, 30, 65, 120, 0x50210002},
    {"quit", ControlKind::PushButton, L"Quit", Text::Untranslated, 80, 215, 80, 20},
};

// One command as the window got it. The control is kept as its row in the layout, so that an
// expected list can be written with the Row names; the defaulted comparison lets whole vectors be
// compared.
struct Received {
    int row;
    WORD code;
    bool operator==(const Received&) const = default;
};

// Lets a failed comparison print the control's name and the code. The row indexes kLayout
// unchecked, which holds because Command records positions within controls and the expected lists
// use Row values.
std::ostream& operator<<(std::ostream& out, const Received& c) {
    return out << "{" << kLayout[c.row].name << ", " << c.code << "}";
}

// A small window with the control kinds under test. Build fills it, Command logs what reaches it,
// and the tests read controls and commands directly, during the run and after it.
class PageKindsWindow final : public ui::PanelWindow {
  public:
    PageKindsWindow() : PanelWindow(ui::kToolsTemplate) {}
    ui::ControlGroup controls;
    std::vector<Received> commands;

  protected:
    // The controls come first, since the calls after AddAll take their widgets from the group. The
    // headers must go through language here, because the layout holds no text for them.
    void Build() override {
        FullScreenSetUp(ui::kHideTaskBarAndSip, false);
        ui::LanguageFile language;
        controls = AddAll(kLayout, &language);
        AddColumn(controls[kReport], language.Translate(L"Days"), 110);
        AddColumn(controls[kReport], language.Translate(L"Time"), 58);
        // The program's own changes, none of them a command.
        InsertRow(controls[kReport], 0, {L"first", L"1:1"});
        // Also inserted at 0, so it pushes the row before it down: the list starts as "second",
        // "first", the reverse of the order of the calls.
        InsertRow(controls[kReport], 0, {L"second", L"2:2"});
        // SYSTEMTIME has the day of the week as its third field, so this is 18 December, 18:07:05.
        // The five seconds are there to show that the picker leaves them out of its text, "18:07".
        SetTime(controls[kTime], SYSTEMTIME{2026, 12, 5, 18, 18, 7, 5, 0});
        // With day-b checked and day-a not, one click on each covers both directions of the
        // change.
        SetChecked(controls[kDayB], true);
        // The empty text is an entry too, at index 0, which puts "Meeting" at index 2.
        Fill(controls[kField], {L"", L"Business", L"Meeting"});
    }
    // Finds the control's row by comparing widgets; a command from a widget outside the group
    // would not be logged. The logging comes before End, so the click on Quit is the last command
    // in the list.
    void Command(QWidget* control, WORD code) override {
        for (std::size_t row = 0; row < controls.size(); ++row)
            if (controls[row] == control)
                commands.push_back({static_cast<int>(row), code});
        if (control == controls[kQuit])
            End(0);
    }
};

class ListAndPickerKinds : public ::testing::Test {
  protected:
    mxbtest::TempDevice device;
    // The application comes first because Qt needs one before the first widget is made, and the
    // tests construct their window right after SetUp.
    void SetUp() override {
        uitest::EnsureInProcessApplication();
        mxbtest::PrepareProgramFiles();
    }
    static uitest::Listing List(HWND window) {
        return uitest::ParseListing(uitest::Automate(window, "list"));
    }
};

TEST_F(ListAndPickerKinds, TheReportListShowsTranslatedColumnsAndRowsInsertedAtTheTop) {
    // Must be in place before the window runs, because Build looks the headers up: "Days" becomes
    // "Jours" and "Time" becomes "Heure".
    ASSERT_TRUE(platform::WriteDeviceFile(
        LanguageFilePath(), "<Language>\r\n\t<Days : Jours>\r\n\t<Time : Heure>\r\n"));
    PageKindsWindow window;
    uitest::Listing built, changed;
    int markAfterInsert = 0, markAfterDelete = 0, markAfterClear = 0;
    // InTurns only starts a timer here; the steps run later, from the event loop inside
    // window.Run(). They may hold references to these locals because Run returns after the last
    // step has closed the window.
    uitest::InTurns(L"MXBTools", {
                                     [&](HWND w) {
                                         built = List(w);
                                         // Chooses "first", the lower of the two rows. The changes
                                         // wait for the next step, so that whatever this request
                                         // leaves to the loop has run by then.
                                         uitest::Automate(w, "row\nreport\n1");
                                     },
                                     [&](HWND w) {
                                         QWidget* report = window.controls[kReport];
                                         // A row above the chosen one moves it down, still chosen.
                                         window.InsertRow(report, 0, {L"third", L"3:3"});
                                         // The new row at 0 moves the chosen row from index 1 to
                                         // 2.
                                         markAfterInsert = window.SelectionMark(report);
                                         changed = List(w);
                                         // Deletes "first" at index 2, the last row. "third" and
                                         // "second" are left, and the mark goes to index 1, which
                                         // is "second".
                                         window.DeleteRow(report, markAfterInsert);
                                         markAfterDelete = window.SelectionMark(report);
                                         window.DeleteAllRows(report);
                                         markAfterClear = window.SelectionMark(report);
                                         SendMessageW(w, WM_CLOSE, 0, 0);
                                     },
                                 });
    // Blocks until the last step closes the window. The steps gather values into the locals, and
    // the checks on those values follow once the run is over.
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
    EXPECT_EQ(window.commands, std::vector<Received>{}) << "taps on rows are no commands";
}

// Tries two edits on the same list. The first, on row 0, meets a window without an answer of its
// own and is dropped; the second, on row 1, goes through the callback installed in between and is
// kept.
TEST_F(ListAndPickerKinds, AnInPlaceEditOfARowIsKeptOnlyWhenTheWindowAcceptsIt) {
    PageKindsWindow window;
    uitest::Listing refused, accepted;
    std::vector<std::pair<int, std::string>> asked;
    uitest::InTurns(
        L"MXBTools",
        {
            [&](HWND w) { uitest::Automate(w, "label\nreport\n0\nTyped"); },
            [&](HWND w) {
                // Listed before the callback is installed, so it shows what became of the first
                // edit alone.
                refused = List(w);
                // A window that says yes, to show that the edit reached it.
                static_cast<ui::ReportList*>(window.controls[kReport])->acceptLabelEdit =
                    [&asked](int row, const QString& text) {
                        // Recording the arguments proves more than the changed row does: the
                        // callback got index 1 and the typed text, and it was called once.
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
    EXPECT_EQ(accepted.Named("report").RowTexts(),
              (std::vector<std::string>{"second|2:2", "Kept|1:1"}));
    EXPECT_EQ(window.commands, std::vector<Received>{});
}

// Gives each action its own turn, so that the commands it causes are in before the next one
// starts; the order in the expected list below depends on that.
TEST_F(ListAndPickerKinds, ThePickerDaysAndEditFieldDoWhatAPersonDoes) {
    PageKindsWindow window;
    uitest::Listing before, after;
    SYSTEMTIME picked{};
    std::wstring typed;
    // Starts at 0, a valid index, so the -1 expected at the end must come from the step that reads
    // it.
    int selectedAfterTyping = 0;
    uitest::InTurns(L"MXBTools", {
                                     [&](HWND w) {
                                         before = List(w);
                                         // Typed without a leading zero, and it is shown that way
                                         // too: the text stays "7:05" and TimeOf gives hour 7,
                                         // minute 5.
                                         uitest::Automate(w, "type\ntime\n7:05");
                                     },
                                     [&](HWND w) { uitest::Automate(w, "click\nday-a"); },
                                     [&](HWND w) { uitest::Automate(w, "click\nday-b"); },
                                     [&](HWND w) { uitest::Automate(w, "select\nfield\nMeeting"); },
                                     [&](HWND w) {
                                         // Taken before "Holiday" is typed, so it still shows the
                                         // chosen entry: index 2, "Meeting". The state after
                                         // typing is read separately in the next step.
                                         after = List(w);
                                         uitest::Automate(w, "type\nfield\nHoliday");
                                     },
                                     [&](HWND w) {
                                         picked = window.TimeOf(window.controls[kTime]);
                                         typed = window.TextOf(window.controls[kField]);
                                         selectedAfterTyping =
                                             window.SelectedEntry(window.controls[kField]);
                                         // The last step must end the window; here the click does
                                         // it, through Command and End.
                                         uitest::Automate(w, "click\nquit");
                                     },
                                 });
    window.Run();
    EXPECT_EQ(before.Named("time").kind, "time");
    EXPECT_EQ(before.Named("time").text, "18:07") << "H:mm, no seconds";
    EXPECT_EQ(before.Named("day-a").checked, std::optional<bool>(false));
    EXPECT_EQ(before.Named("day-b").checked, std::optional<bool>(true));
    EXPECT_TRUE(before.Named("field").editable);
    // Filling the list selects nothing, not even the empty entry at index 0.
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
    // Choosing "Meeting" sends three codes: the list drops down, the selection changes, the list
    // closes. Typing the seven letters of "Holiday" arrives as a single edit change.
    const std::vector<Received> expected = {
        {kDayA, ui::BN_CLICKED},     {kDayB, ui::BN_CLICKED},   {kField, ui::CBN_DROPDOWN},
        {kField, ui::CBN_SELCHANGE}, {kField, ui::CBN_CLOSEUP}, {kField, ui::CBN_EDITCHANGE},
        {kQuit, ui::BN_CLICKED},
    };
    EXPECT_EQ(window.commands, expected) << "the picker sends nothing";
}

// Sends a table of requests to one window and compares the answers afterwards. The accepted
// requests in between show that a refusal does not stop the window from taking the next one.
TEST_F(ListAndPickerKinds, AutomationRefusesWhatTheseControlsCannotTake) {
    struct Case {
        const char* name;
        std::string request;
        // Part of the expected message, looked up within the answer, so the rest of the wording is
        // free to change.
        const char* error;  // nullptr: accepted
    };
    // The limits come in pairs: with two rows, index 1 is the last one and 2 is refused; 23:59 is
    // taken and 24:00 is not.
    const Case cases[] = {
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
    PageKindsWindow window;
    std::vector<std::string> answers;
    // Calls AnswerAutomation directly, because uitest::Automate would fail the test on the
    // refusals expected here. One turn is enough, as each answer is returned by the call itself.
    uitest::WhenWindowIsUp(L"MXBTools", [&](HWND w) {
        for (const Case& c : cases) {
            platform::Result<std::string> answer = ui::AnswerAutomation(w, c.request);
            // An accepted request is stored as an empty string, which is what the rows with a null
            // error are compared with.
            answers.push_back(answer ? "" : answer.message());
        }
        SendMessageW(w, WM_CLOSE, 0, 0);
    });
    window.Run();
    // Guards the indexing below; it also stops the test here if the window never came up and no
    // answer was gathered.
    ASSERT_EQ(answers.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        if (!cases[i].error)
            EXPECT_EQ(answers[i], "");
        else
            EXPECT_NE(answers[i].find(cases[i].error), std::string::npos) << answers[i];
    }
}

}  // namespace
