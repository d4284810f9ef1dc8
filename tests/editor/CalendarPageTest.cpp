// The Calendar page: its three lists (the modes, the statuses, the calendar's categories), stored
// rules as the list shows them, good and bad; what "+" and "-" store, whatever the modes are
// named and whatever language the page speaks.
#include "EditorTesting.h"
#include "core/ModeFiles.h"
#include "platform/files/Files.h"
#include "platform/storage/Journal.h"
#include "support/ProgramFiles.h"
#include "support/TestCalendar.h"

using namespace core;

namespace {

using editortest::EditorTest;
using editortest::ModeText;
using editortest::ModeValue;
using Requests = std::vector<std::vector<std::string>>;

// Wraps the given lines in one VEVENT. The last line must come without a line end, since one is
// added before END:VEVENT; several events are joined simply by adding the strings.
std::string Event(const std::string& lines) {
    return "BEGIN:VEVENT\n" + lines + "\nEND:VEVENT\n";
}

// A language file that translates only the words this page needs. The page's own name is among
// them, so once this file is written the category selector must be asked for "Agenda", not
// "Calendar". The translations are plain ASCII, so the expected texts can be written as they
// stand.
const char* const kFrench =
    "<Language>\r\n\t<Busy : Occupe>\r\n\t<Free : Libre>\r\n\t<Tentative : Provisoire>\r\n"
    "\t<Out of office : Absent>\r\n\t<Mode : Profil>\r\n\t<Status : Etat>\r\n"
    "\t<Category : Categorie>\r\n\t<Calendar : Agenda>\r\n";

// The names the modes start out with, mode n at index n - 1, used to put a name back after a case
// has changed it.
const wchar_t* const kFirstRunNames[] = {L"Mute", L"Quiet", L"Normal", L"Loud", L"Soft"};

// The rules live in one value, each written as mode:status:category and closed by "/". Status -1
// or none at all is any, 0 Free, 1 Tentative, 2 Busy, and 3 or 4 Out of office. So "3:2:Holiday/"
// is mode 3, Busy, Holiday, and shows as Normal|Busy|Holiday. The tests store into mode 3 because
// the editor opens on it.
class CalendarPageTest : public EditorTest {
  protected:
    // The base prepares the program's files first. The clock is then pinned, because the
    // categories offered depend on the date: an event of March 2025 has to be long past on every
    // run.
    void SetUp() override {
        EditorTest::SetUp();
        mxbtest::SetDeviceClock("2026-03-10T09:00:00");
    }
    // Replaces the whole value in the mode's file. Call it before the editor opens, so that the
    // page is filled from it.
    static void Store(const std::wstring& value) {
        mxbtest::SetModeValue(3, L"Calendar Rule", value);
    }
    // Opens the editor, reads the rows from the top as mode|status|category and closes it again
    // without saving. The category is the text the selector shows, so it depends on the language.
    static std::vector<std::string> ShownRows(const char* category = "Calendar") {
        return OpenedOn(category).Named("calendar-rules").RowTexts();
    }
    // The events carry no zone, so their times are local ones; holding the zone for the whole test
    // keeps them apart from the zone of the machine that runs it.
    mxbtest::HostZone zone{"Europe/Berlin"};
};

TEST_F(CalendarPageTest, TheListsHoldTheNamedModesTheStatusesAndTheCalendarsCategories) {
    // Without its name, mode 2 drops out of the mode list, and from there on an entry's position
    // no longer gives the mode's number: "Normal" stands at index 1 but is mode 3.
    mxbtest::SetModeValue(2, L"Mode Name", L"");
    // "Meeting" and "meeting" have to merge into the spelling met first, and the event of 2025 is
    // over by the pinned clock, so its category must not appear.
    mxbtest::WriteDeviceCalendar(mxbtest::IcsCalendar(
        Event("UID:a\nDTSTART:20260310T100000\nDTEND:20260310T110000\nCATEGORIES:Business,"
              "Meeting") +
        Event("UID:b\nDTSTART:20260311T100000\nDTEND:20260311T110000\nCATEGORIES:meeting,Travel") +
        Event("UID:c\nDTSTART:20250311T100000\nDTEND:20250311T110000\nCATEGORIES:Last year")));
    const uitest::Listing opened = OpenedOn("Calendar");
    const uitest::ListedControl& modes = opened.Named("rule-mode");
    EXPECT_EQ(modes.items, (std::vector<std::string>{"Mute", "Normal", "Loud", "Soft"}));
    EXPECT_EQ(modes.selected, 0);
    EXPECT_EQ(opened.controls.front().name, "rule-mode") << "made before every other control";
    const uitest::ListedControl& status = opened.Named("rule-status");
    EXPECT_EQ(status.items,
              (std::vector<std::string>{"", "Busy", "Free", "Tentative", "Out of office"}));
    EXPECT_EQ(status.selected, 0);
    const uitest::ListedControl& categories = opened.Named("rule-category");
    EXPECT_TRUE(categories.editable);
    EXPECT_EQ(categories.items, (std::vector<std::string>{"", "Business", "Meeting", "Travel"}))
        << "each name once, letter case aside, in the order first met; none from last year";
    // The category is a field to type in as well as a list, and it starts with no entry chosen,
    // unlike the two lists before it, which start on their first entry.
    EXPECT_EQ(categories.selected, -1);
    EXPECT_EQ(opened.Named("calendar-rules").columns,
              (std::vector<std::string>{"Mode", "Status", "Category"}));
    EXPECT_EQ(opened.Named("calendar-rules").widths, (std::vector<int>{60, 58, 70}));
}

// The list is filled each time the page is shown, so the test has to leave the page and come back
// to see the new calendar. Its steps run one per turn, each after the editor has dealt with the
// one before.
TEST_F(CalendarPageTest, ACalendarImportedWhileTheEditorIsOpenOffersItsCategories) {
    mxbtest::WriteDeviceCalendar(mxbtest::IcsCalendar(
        Event("UID:a\nDTSTART:20260310T100000\nDTEND:20260310T110000\nCATEGORIES:Business")));
    std::vector<std::string> before, after;
    std::string typed;
    Edit({
        [](HWND w) {
            Do(w, {"select", "category-selector", "Calendar"});
        },
        [&](HWND w) {
            before = List(w).Named("rule-category").items;
            // Half a word is left in the field to see that filling the list again does not wipe
            // it.
            Do(w, {"type", "rule-category", "Hol"});
        },
        [](HWND w) {
            // The calendar changes behind the open editor.
            mxbtest::WriteDeviceCalendar(mxbtest::IcsCalendar(
                Event("UID:b\nDTSTART:20260312T100000\nDTEND:20260312T110000\nCATEGORIES:"
                      "Training")));
            // Any other page would do; what counts is that the Calendar page is hidden and then
            // shown again.
            Do(w, {"select", "category-selector", "Time"});
        },
        [](HWND w) {
            Do(w, {"select", "category-selector", "Calendar"});
        },
        [&](HWND w) {
            const uitest::Listing shown = List(w);
            after = shown.Named("rule-category").items;
            typed = shown.Named("rule-category").text;
            // Choosing an entry takes the place of the typed "Hol", which is why the stored rule
            // ends in Training.
            Do(w, {"select", "rule-category", "Training"});
        },
        [](HWND w) {
            Do(w, {"click", "add-calendar-rule"});
        },
        [](HWND w) {
            Do(w, {"click", "save"});
        },
        [](HWND w) {
            Do(w, {"click", "quit"});
        },
    });
    EXPECT_EQ(before, (std::vector<std::string>{"", "Business"}));
    EXPECT_EQ(after, (std::vector<std::string>{"", "Training"})) << "filled when the page shows";
    EXPECT_EQ(typed, "Hol") << "what was typed stays";
    // Mode and status were left at their first entries, which gives 1 for Mute and -1 for any
    // status.
    EXPECT_EQ(ModeValue(3, L"Calendar Rule"), L"1:-1:Training/");
}

// A calendar that yields nothing still leaves the empty entry, which stands for any category. The
// last case is a readable one: names with ":" or "/" are listed as the calendar has them, although
// "A/B" is refused when it is typed and added as a rule.
TEST_F(CalendarPageTest, ACalendarThatCannotBeReadLeavesTheEmptyCategoryAlone) {
    struct Case {
        const char* name;
        const char* calendar;  // nullptr: no calendar file
        std::vector<std::string> items;
    };
    const Case cases[] = {
        {"no calendar file", nullptr, {""}},
        {"a file that is no calendar", "\x01\x02 not a calendar at all", {""}},
        {"a calendar cut short", "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nDTSTART:2026", {""}},
        {"categories with \":\", \"/\" and letters of the code page",
         "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:a\r\nDTSTART:20260310T100000\r\n"
         "DTEND:20260310T110000\r\nCATEGORIES:Team: weekly,A/B,R\xC3\xA9union\r\nEND:VEVENT\r\n"
         "END:VCALENDAR\r\n",
         {"", "Team: weekly", "A/B", "R\xC3\xA9union"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one device, so the calendar of the case before has to go, or the case
        // without a file would still find it.
        std::filesystem::remove(device.Folder() / "calendar.ics");
        if (c.calendar)
            mxbtest::WriteDeviceCalendar(c.calendar);
        EXPECT_EQ(OpenedOn("Calendar").Named("rule-category").items, c.items);
    }
}

// Event i names "Topic i" and "topic i/2". Event 7, for one, adds Topic 7 and repeats Topic 3,
// which event 3 already gave. As i/2 is never above i, the second name has always been met, so
// 2000 names remain, and the empty entry makes 2001.
TEST_F(CalendarPageTest, ACalendarOfTwoThousandCategoriesGivesEachOnce) {
    std::string events;
    for (int i = 0; i < 2000; ++i)
        events += Event("UID:e" + std::to_string(i) +
                        "\nDTSTART:20260401T100000\nDTEND:20260401T110000\nCATEGORIES:Topic " +
                        std::to_string(i) + ",topic " + std::to_string(i / 2));
    mxbtest::WriteDeviceCalendar(mxbtest::IcsCalendar(events));
    const std::vector<std::string> items = OpenedOn("Calendar").Named("rule-category").items;
    ASSERT_EQ(items.size(), 2001u) << "\"topic n\" is \"Topic n\" met before, letter case aside";
    EXPECT_EQ(items[1], "Topic 0");
    EXPECT_EQ(items.back(), "Topic 1999");
}

// The value built here is 4390 characters long, so a fixed buffer or a limit on rows anywhere
// between file and list would show as a missing or cut rule.
TEST_F(CalendarPageTest, FiveHundredRulesAreShownEveryOneInTheirOrder) {
    std::wstring value;
    for (int i = 0; i < 500; ++i)
        value += L"5:2:c" + std::to_wstring(i) + L"/";
    Store(value);
    const std::vector<std::string> rows = ShownRows();
    ASSERT_EQ(rows.size(), 500u);
    EXPECT_EQ(rows.front(), "Soft|Busy|c0");
    EXPECT_EQ(rows.back(), "Soft|Busy|c499");
    // With no row chosen, "-" removes nothing but still writes the list back, so all 500 rules go
    // through reading and writing and must come out the same.
    EditPage("Calendar", {{"click", "remove-calendar-rule"}});
    EXPECT_EQ(ModeValue(3, L"Calendar Rule"), value);
}

// The first ":" ends the mode and the second ends the status; whatever follows up to "/" is the
// category, further ":" included. A rule without its closing "/" or without any ":" gets no row.
// An empty status and a missing one differ: "3::x/" is Free, while "3:Holiday/" has no status and
// shows an empty one.
TEST_F(CalendarPageTest, EachStoredRuleShowsItsModeStatusAndCategoryAndNothingChanges) {
    struct Case {
        const char* name;
        std::wstring stored;
        std::vector<std::string> rows;  // from the top: mode|status|category
    };
    const Case cases[] = {
        {"a rule", L"3:2:Holiday/", {"Normal|Busy|Holiday"}},
        {"the rules in the order they are tried",
         L"2:0:a/1:1:b/",
         {"Quiet|Free|a", "Mute|Tentative|b"}},
        {"any status, any category", L"4:-1:/", {"Loud||"}},
        {"3 and 4 both out of office",
         L"5:3:x/5:4:y/",
         {"Soft|Out of office|x", "Soft|Out of office|y"}},
        {"an empty status counts as free", L"3::x/", {"Normal|Free|x"}},
        {"a category holding \":\"", L"3:2:Team: weekly/", {"Normal|Busy|Team: weekly"}},
        {"a mode and a status without names show their numbers", L"9:7:a/", {"9|7|a"}},
        {"a mode that is no number", L"x:2:c/", {"0|Busy|c"}},
        {"a category longer than 48 characters, whole",
         L"3:2:" + std::wstring(60, L'c') + L"/",
         {"Normal|Busy|" + std::string(60, 'c')}},
        {"letters of the code page", L"3:2:R\u00e9union/", {"Normal|Busy|R\xC3\xA9union"}},
        {"no closing /", L"3:2:Holiday", {}},
        {"text after the last /", L"3:2:a/4:2", {"Normal|Busy|a"}},
        {"one \":\" only: no status, the rest the category", L"3:Holiday/", {"Normal||Holiday"}},
        {"written by hand among others",
         L"2:7:X/5:4:Y/3::Z/1:Meeting/",
         {"Quiet|7|X", "Soft|Out of office|Y", "Normal|Free|Z", "Mute||Meeting"}},
        {"no \":\" at all", L"abc/", {}},
        {"empty", L"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Store(c.stored);
        // Taken after the value is stored, so that the comparison covers the rule itself along
        // with the rest of the mode's file.
        const std::string before = ModeText(3);
        EXPECT_EQ(ShownRows(), c.rows);
        // Without requests the page is only shown and saved. Values that "-" would rewrite, such
        // as status 4 or text after the last "/", must therefore survive here.
        EditPage("Calendar", {});
        EXPECT_EQ(ModeText(3), before) << "opened and saved, the file is as it was";
    }
}

// "+" puts the new rule on top, where it is tried first, and both buttons write the complete list
// anew. The cases that press "-" without a chosen row use just that: no rule goes, and the value
// shows how each one is written after being read.
TEST_F(CalendarPageTest, PlusAndMinusStoreTheWholeListFromTheTopDown) {
    mxbtest::WriteDeviceCalendar(mxbtest::IcsCalendar(
        Event("UID:a\nDTSTART:20260310T100000\nDTEND:20260310T110000\nCATEGORIES:Meeting")));
    struct Case {
        const char* name;
        std::wstring stored;
        Requests requests;
        std::wstring expected;
    };
    // Chooses an entry in all three lists before adding. Soft is mode 5 and Busy is status 2,
    // hence 5:2:Meeting/.
    const Requests softBusyMeeting = {{"select", "rule-mode", "Soft"},
                                      {"select", "rule-status", "Busy"},
                                      {"select", "rule-category", "Meeting"},
                                      {"click", "add-calendar-rule"}};
    // The case with each status also shows the order: Free, Tentative and Out of office are added
    // in turn, each above the last, so the value reads 3, 1, 0 from the left. The lists keep their
    // choice after "+", which is why the mode stays 1 throughout.
    const Case cases[] = {
        {"mode, status and a category of the calendar", L"", softBusyMeeting, L"5:2:Meeting/"},
        {"tried before the rules there were", L"3:2:Holiday/4:-1:/", softBusyMeeting,
         L"5:2:Meeting/3:2:Holiday/4:-1:/"},
        {"the first entries: the first mode, any status, any category",
         L"",
         {{"click", "add-calendar-rule"}},
         L"1:-1:/"},
        {"each status by its code",
         L"",
         {{"select", "rule-status", "Free"},
          {"click", "add-calendar-rule"},
          {"select", "rule-status", "Tentative"},
          {"click", "add-calendar-rule"},
          {"select", "rule-status", "Out of office"},
          {"click", "add-calendar-rule"}},
         L"1:3:/1:1:/1:0:/"},
        {"a typed category that the calendar does not have",
         L"",
         {{"type", "rule-category", "Holiday"}, {"click", "add-calendar-rule"}},
         L"1:-1:Holiday/"},
        {"typed over a chosen entry, the typed text",
         L"",
         {{"select", "rule-category", "Meeting"},
          {"type", "rule-category", "Training"},
          {"click", "add-calendar-rule"}},
         L"1:-1:Training/"},
        {"a typed category longer than 99 characters, whole",
         L"",
         {{"type", "rule-category", std::string(120, 'k')}, {"click", "add-calendar-rule"}},
         L"1:-1:" + std::wstring(120, L'k') + L"/"},
        {"a typed category holding \":\"",
         L"",
         {{"type", "rule-category", "Team: weekly"}, {"click", "add-calendar-rule"}},
         L"1:-1:Team: weekly/"},
        {"- at the chosen row",
         L"1:2:a/2:2:b/3:2:c/",
         {{"row", "calendar-rules", "1"}, {"click", "remove-calendar-rule"}},
         L"1:2:a/3:2:c/"},
        {"- without a chosen row keeps every rule's rank",
         L"5:2:Meeting/4:-1:/",
         {{"click", "remove-calendar-rule"}},
         L"5:2:Meeting/4:-1:/"},
        {"- without a chosen row rewrites the rules as they were read",
         L"3:2:Holiday/",
         {{"click", "remove-calendar-rule"}},
         L"3:2:Holiday/"},
        {"4 is written back as out of office, 3",
         L"5:4:x/",
         {{"click", "remove-calendar-rule"}},
         L"5:3:x/"},
        {"an empty status as free, 0", L"3::x/", {{"click", "remove-calendar-rule"}}, L"3:0:x/"},
        {"an unknown status as any, -1; an unnamed mode keeps its number",
         L"9:7:a:b/",
         {{"click", "remove-calendar-rule"}},
         L"9:-1:a:b/"},
        {"a mode that is no number as 0",
         L"x:2:c/",
         {{"click", "remove-calendar-rule"}},
         L"0:2:c/"},
        {"one \":\" only: kept, as any status",
         L"2:7:X/5:4:Y/3::Z/1:Meeting/",
         {{"click", "remove-calendar-rule"}},
         L"2:-1:X/5:3:Y/3:0:Z/1:-1:Meeting/"},
        {"what the page did not show is gone",
         L"abc/4:2:x/junk",
         {{"click", "remove-calendar-rule"}},
         L"4:2:x/"},
        {"the last rule gone",
         L"3:2:Holiday/",
         {{"row", "calendar-rules", "0"}, {"click", "remove-calendar-rule"}},
         L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from its own value, as the device still holds what the case before
        // saved.
        Store(c.stored);
        EditPage("Calendar", c.requests);
        EXPECT_EQ(ModeValue(3, L"Calendar Rule"), c.expected);
    }
}

// A row has to remember the number of its mode. Finding the mode again by the shown name would go
// wrong for names that share a beginning or differ only in case, and for a mode that has no name
// and shows its number.
TEST_F(CalendarPageTest, EveryRowKeepsItsModeHoweverTheModesAreNamed) {
    struct Case {
        const char* name;
        // Mode number and the name it gets for this case; the other modes keep theirs.
        std::vector<std::pair<int, std::wstring>> names;
        std::wstring stored;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"one name the beginning of another",
         {{1, L"Work"}, {2, L"Workout"}},
         L"1:2:a/2:2:b/1:-1:/",
         {"Work|Busy|a", "Workout|Busy|b", "Work||"}},
        {"names that differ in letter case only",
         {{1, L"work"}, {2, L"WORK"}},
         L"2:2:a/1:2:b/",
         {"WORK|Busy|a", "work|Busy|b"}},
        {"a mode without a name", {{4, L""}}, L"4:2:x/5:2:y/", {"4|Busy|x", "Soft|Busy|y"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& [mode, name] : c.names)
            mxbtest::SetModeValue(mode, L"Mode Name", name);
        Store(c.stored);
        EXPECT_EQ(ShownRows(), c.rows);
        // A rule added and removed again: every other row is written back.
        EditPage("Calendar", {{"click", "add-calendar-rule"},
                              {"row", "calendar-rules", "0"},
                              {"click", "remove-calendar-rule"}});
        // The added rule stood at row 0 and was the one removed, so the value must be the stored
        // one. That holds only for rules already in the form the page writes: a status of 4 would
        // come back as 3.
        EXPECT_EQ(ModeValue(3, L"Calendar Rule"), c.stored);
        // The names stay on the device between cases, so each changed one is put back; mode 4 gets
        // kFirstRunNames[3], "Loud".
        for (const auto& [mode, name] : c.names)
            mxbtest::SetModeValue(mode, L"Mode Name", kFirstRunNames[mode - 1]);
    }
}

// Statuses are stored as codes and shown as translated words, so writing the list back must not
// depend on the English words.
TEST_F(CalendarPageTest, InFrenchTheSameRowsSurvivePlusAndMinusUnchanged) {
    ASSERT_TRUE(platform::WriteDeviceFile(LanguageFilePath(), kFrench));
    // Holds all five statuses the page can show, with Out of office in its second form, 4, which
    // is written back as 3.
    Store(L"3:2:Holiday/5:4:x/1:0:/4:1:y/2:-1:z/");
    const uitest::Listing opened = OpenedOn("Agenda");
    EXPECT_EQ(opened.Named("rule-status").items,
              (std::vector<std::string>{"", "Occupe", "Libre", "Provisoire", "Absent"}));
    EXPECT_EQ(opened.Named("calendar-rules").columns,
              (std::vector<std::string>{"Profil", "Etat", "Categorie"}));
    EXPECT_EQ(opened.Named("calendar-rules").RowTexts(),
              (std::vector<std::string>{"Normal|Occupe|Holiday", "Soft|Absent|x", "Mute|Libre|",
                                        "Loud|Provisoire|y", "Quiet||z"}));
    // "+" puts 1:3:/ on top and the first "-" takes it away again. Row 0 stays chosen after that,
    // so the second "-" removes 3:2:Holiday/, which has moved up into it.
    EditPage("Agenda", {{"select", "rule-status", "Absent"},
                        {"click", "add-calendar-rule"},
                        {"row", "calendar-rules", "0"},
                        {"click", "remove-calendar-rule"},
                        {"click", "remove-calendar-rule"}});
    EXPECT_EQ(ModeValue(3, L"Calendar Rule"), L"5:3:x/1:0:/4:1:y/2:-1:z/")
        << "the rule added and the one below it gone, the others with their own statuses";
}

// The check comes with "+", not while typing: the text is accepted into the field, and the message
// appears in the following turn.
TEST_F(CalendarPageTest, ACategoryTheValueCannotHoldIsRefusedWithAMessage) {
    // "/" closes a rule inside the value, and "<" and ">" enclose each entry of the mode's file,
    // so a category holding one of them could not be read back.
    const std::string angles = "A category cannot contain \"/\", \"<\" or \">\".";
    const std::string codePage = "The phone cannot store some characters of this category.";
    const std::pair<const char*, std::string> cases[] = {
        {"A/B", angles},
        {"a<b", angles},
        {"a>b", angles},
        {"Party \xF0\x9F\x8E\x89", codePage},
        {"\xE4\xBC\x9A\xE8\xAD\xB0", codePage},
    };
    for (const auto& oneCase : cases) {
        const std::string category = oneCase.first;
        const std::string message = oneCase.second;
        SCOPED_TRACE(category);
        Store(L"3:2:Holiday/");
        // Both flags start at the value that fails the test, so a step that never ran cannot pass
        // for a good result.
        bool asked = false, askedOnQuit = true;
        Edit({
            [](HWND w) {
                Do(w, {"select", "category-selector", "Calendar"});
            },
            [&](HWND w) {
                Do(w, {"type", "rule-category", category});
            },
            [](HWND w) {
                Do(w, {"click", "add-calendar-rule"});
            },
            [&](HWND w) {
                // In this turn the window is the message, and it has to be answered before the
                // editor can take the next step.
                const uitest::Listing box = List(w);
                asked = box.Find(message) != nullptr;
                Do(w, {"click", "OK"});
            },
            [&](HWND w) {
                EXPECT_EQ(List(w).Named("calendar-rules").rows.size(), 1u);
                // Going to another mode makes the editor ask about unsaved changes, if there are
                // any; the next step looks for that question.
                Do(w, {"select", "mode-selector", "Loud"});
            },
            [&](HWND w) {
                askedOnQuit = IsSavePrompt(List(w));
                SendMessageW(w, WM_CLOSE, 0, 0);
            },
        });
        EXPECT_TRUE(asked);
        EXPECT_FALSE(askedOnQuit) << "nothing was stored";
        EXPECT_EQ(ModeValue(3, L"Calendar Rule"), L"3:2:Holiday/");
    }
}

// Pressing "-" without a chosen row counts as a change even though 3:2:Holiday/ is written back
// exactly as it was. Choices in the lists only prepare a rule, and a label edited in a row is not
// taken over.
TEST_F(CalendarPageTest, PlusAndMinusAreChangesAndChoosingOrTypingIsNot) {
    struct Case {
        const char* name;
        Requests requests;
        bool change;
    };
    const Case cases[] = {
        {"+", {{"click", "add-calendar-rule"}}, true},
        {"- without a chosen row", {{"click", "remove-calendar-rule"}}, true},
        {"the lists chosen and typed into",
         {{"select", "rule-mode", "Soft"},
          {"select", "rule-status", "Busy"},
          {"type", "rule-category", "x"}},
         false},
        {"a row chosen and its mode edited in place",
         {{"row", "calendar-rules", "0"}, {"label", "calendar-rules", "0", "Soft"}},
         false},
        {"abc", {{"click", "category-keyboard"}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Store(L"3:2:Holiday/");
        EXPECT_EQ(LeavesAChange("Calendar", c.requests), c.change);
    }
}

// Modes without a name are left out of the mode list, so here it has nothing to choose, and the
// rule gets mode 0 with any status and any category.
TEST_F(CalendarPageTest, WithoutAnyNamedModeARuleNamesModeZero) {
    for (int mode = 1; mode <= 5; ++mode)
        mxbtest::SetModeValue(mode, L"Mode Name", L"");
    EditPage("Calendar", {{"click", "add-calendar-rule"}});
    EXPECT_EQ(ModeValue(3, L"Calendar Rule"), L"0:-1:/");
}

TEST_F(CalendarPageTest, TheAbcButtonShowsThePanelForTheCategoryAndHidesItAgain) {
    // The number of the last journal line so far, or 0 for an empty journal, so that only calls
    // made from here on are counted.
    const std::int64_t since =
        platform::ReadJournal(0).empty() ? 0 : platform::ReadJournal(0).back().seq;
    EditPage("Calendar", {{"click", "category-keyboard"}, {"click", "category-keyboard"}});
    std::vector<std::string> panel;
    for (const platform::JournalLine& line : platform::ReadJournal(since))
        if (line.operation == "SipShowIM")
            panel.push_back(line.arguments);
    // The two clicks give SIPF_ON and then the last SIPF_OFF; the first SIPF_OFF comes before the
    // panel is ever shown.
    EXPECT_EQ(panel, (std::vector<std::string>{"SIPF_OFF", "SIPF_ON", "SIPF_OFF"}));
}

TEST_F(CalendarPageTest, APageShownOffEmptiesItsListButKeepsTheValue) {
    Store(L"3:2:Holiday/");
    uitest::Listing off;
    // The listing is taken after the click and before saving, so it shows the page as it looks
    // when switched off.
    EditPage("Calendar", {{"click", "enable"}}, &off);
    EXPECT_TRUE(off.Named("calendar-rules").rows.empty());
    EXPECT_FALSE(off.Named("add-calendar-rule").enabled);
    // An emptied list must not be mistaken for a list without rules: only the switch,
    // EnableOutlook, is stored as 0.
    EXPECT_EQ(ModeValue(3, L"Calendar Rule"), L"3:2:Holiday/");
    EXPECT_EQ(ModeValue(3, L"EnableOutlook"), L"0");
}

}  // namespace
