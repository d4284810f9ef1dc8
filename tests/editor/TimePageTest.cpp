// The Time page: stored switch times as the list shows them, good and bad; what "+" and "-"
// store; translated day names; the day buttons, the picker and a page shown off.
#include "EditorTesting.h"
#include "core/ModeFiles.h"
#include "platform/files/Files.h"
#include "support/ProgramFiles.h"
#include "support/TestCalendar.h"

using namespace core;

namespace {

using editortest::EditorTest;
using editortest::ModeText;
using editortest::ModeValue;
using Requests = std::vector<std::vector<std::string>>;

// Store puts a value in mode 3's file and ShownRows opens the editor to read the list back, so the
// tests check the page from file to screen. Expected rows are written days|time, with one place
// per day from Monday to Sunday and a dash for a day not set.
class TimePageTest : public EditorTest {
  protected:
    // Replaces what mode 3 held under this key. An entry has the form days:hour:minute/, its days
    // being digits from 1 for Monday to 7 for Sunday: 135:07:05/ is Monday, Wednesday and Friday
    // at 07:05.
    static void Store(const std::wstring& value) {
        mxbtest::SetModeValue(3, L"Switch Time", value);
    }
    // Mode 3's list as the page shows it when the editor opens.
    static std::vector<std::string> ShownRows() {
        return OpenedOn("Time").Named("switch-times").RowTexts();
    }
};

std::wstring Repeated(const std::wstring& entry, int times) {
    std::wstring value;
    for (int i = 0; i < times; ++i)
        value += entry;
    return value;
}

TEST_F(TimePageTest, EachStoredEntryShowsAsFarAsItCanBeReadAndNothingChanges) {
    struct Case {
        const char* name;
        std::wstring stored;
        std::vector<std::string> rows;  // from the top: days|time
    };
    // Days are matched in week order against a cursor in the digits. For 31 the cursor waits at
    // the 3 until Wednesday and then stands at the 1, but Monday has passed, so only W shows. For
    // a1 it never gets past the a, and no day shows. An entry makes a row only when it has both
    // colons and its closing slash.
    const Case cases[] = {
        {"one entry", L"135:07:05/", {"M-W-F--|07:05"}},
        {"the last entry on top", L"12345:7:30/67:09:00/", {"-----SS|09:00", "MTWTF--|07:30"}},
        {"short times with a leading zero", L"7:7:5/", {"------S|07:05"}},
        {"no entries", L"", {}},
        {"digits out of order: what the cursor reaches", L"31:7:5/", {"--W----|07:05"}},
        {"a repeated day", L"77:7:7/", {"------S|07:07"}},
        {"Sunday as 0, which the page does not show", L"0:8:00/", {"-------|08:00"}},
        {"no digit first", L"a1:5:5/", {"-------|05:05"}},
        {"days cut to seven", L"12345678:7:30/", {"MTWTFSS|07:30"}},
        {"an hour cut to two", L"12345:123:30/", {"MTWTF--|12:30"}},
        {"an hour of 24 and a minute of 99, kept as they are", L"1:24:99/", {"M------|24:99"}},
        {"empty fields", L"::/", {"-------|0:0"}},
        {"no closing /", L"12345:7:30", {}},
        {"text after the last /", L"1:7:5/2:8", {"M------|07:05"}},
        {"no : at all", L"1234567/", {}},
        {"one : only", L"1:7/", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Store(c.stored);
        // Read after Store, so the comparison below covers just what opening and saving the page
        // do to the file.
        const std::string before = ModeText(3);
        EXPECT_EQ(ShownRows(), c.rows);
        EditPage("Time", {});
        EXPECT_EQ(ModeText(3), before) << "opened and saved, the file is as it was";
    }
}

TEST_F(TimePageTest, FiveHundredEntriesAreShownEveryOne) {
    // The entry stored last heads the list, so the single Saturday entry must come first and one
    // of the 499 others last. Checking both ends as well as the size shows that neither end was
    // lost.
    Store(Repeated(L"12345:7:30/", 499) + L"6:9:0/");
    const std::vector<std::string> rows = ShownRows();
    ASSERT_EQ(rows.size(), 500u);
    EXPECT_EQ(rows.front(), "-----S-|09:00");
    EXPECT_EQ(rows.back(), "MTWTF--|07:30");
}

TEST_F(TimePageTest, PlusAndMinusStoreTheWholeListFromTheTopDown) {
    struct Case {
        const char* name;
        std::wstring stored;
        Requests requests;
        std::wstring expected;
    };
    // Shared by the cases that add to an existing list. The new row goes on top, so its entry
    // 2:18:45/ comes first in the stored value.
    const Requests tuesday1845 = {
        {"click", "tuesday"}, {"type", "switch-time", "18:45"}, {"click", "add-switch-time"}};
    // Reading puts the last entry on top, while "+" and "-" store from the top down, so one
    // rewrite reverses the stored order: 12345:7:30/67:09:00/ becomes 67:09:00/12345:7:30/. The
    // day digits are made anew from the days shown, which turns 31 into 3 and 0 into nothing, but
    // hours and minutes go back as they were read, so 07:05 keeps its zeros and 7:30 gains none. A
    // newly added time is stored without leading zeros.
    const Case cases[] = {
        {"a day at a time, before the entry there was", L"135:07:05/", tuesday1845,
         L"2:18:45/135:07:05/"},
        {"days in order, the time without leading zeros",
         L"",
         {{"click", "sunday"},
          {"click", "monday"},
          {"click", "wednesday"},
          {"type", "switch-time", "7:05"},
          {"click", "add-switch-time"}},
         L"137:7:5/"},
        {"no day chosen",
         L"",
         {{"type", "switch-time", "7:30"}, {"click", "add-switch-time"}},
         L":7:30/"},
        {"midnight",
         L"",
         {{"type", "switch-time", "0:00"}, {"click", "add-switch-time"}},
         L":0:0/"},
        {"- without a chosen row rewrites the rows as they were read",
         L"31:7:5/",
         {{"click", "remove-switch-time"}},
         L"3:7:5/"},
        {"- without a chosen row stores the list's order",
         L"12345:7:30/67:09:00/",
         {{"click", "remove-switch-time"}},
         L"67:09:00/12345:7:30/"},
        {"- at the chosen row",
         L"12345:7:30/67:09:00/135:07:05/",
         {{"row", "switch-times", "1"}, {"click", "remove-switch-time"}},
         L"135:07:05/12345:7:30/"},
        {"- twice: the row after the deleted one is chosen then",
         L"1:1:1/2:2:2/3:3:3/",
         {{"row", "switch-times", "0"},
          {"click", "remove-switch-time"},
          {"click", "remove-switch-time"}},
         L"1:1:1/"},
        {"the last row gone",
         L"1:7:5/",
         {{"row", "switch-times", "0"}, {"click", "remove-switch-time"}},
         L""},
        {"an eighth entry and more are kept", Repeated(L"6:8:0/", 9), tuesday1845,
         L"2:18:45/" + Repeated(L"6:8:0/", 9)},
        {"hours and minutes out of range are written back as read", L"1:24:99/", tuesday1845,
         L"2:18:45/1:24:99/"},
        {"what the page did not show is gone",
         L"1:7:5/1234567/0:8:0/junk",
         {{"click", "remove-switch-time"}},
         L":8:0/1:7:5/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one mode file, so each must replace the value that the one before it
        // left.
        Store(c.stored);
        EditPage("Time", c.requests);
        EXPECT_EQ(ModeValue(3, L"Switch Time"), c.expected);
    }
}

TEST_F(TimePageTest, PlusAndMinusAreChangesAndAnInPlaceEditIsNot) {
    struct Case {
        const char* name;
        Requests requests;
        bool change;
    };
    // "+" counts even with no day pressed, and "-" even with no row chosen, because both rewrite
    // the stored value. Pressing days, setting the picker or choosing a row only prepares such a
    // rewrite.
    const Case cases[] = {
        {"+", {{"click", "add-switch-time"}}, true},
        {"- on an empty list", {{"click", "remove-switch-time"}}, true},
        {"day buttons and the picker",
         {{"click", "monday"}, {"type", "switch-time", "8:00"}},
         false},
        {"a row chosen", {{"row", "switch-times", "0"}}, false},
        {"a row's days edited in place", {{"label", "switch-times", "0", "MTWTFSS"}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The stored entry gives the last two cases a row 0 to act on.
        Store(L"135:07:05/");
        EXPECT_EQ(LeavesAChange("Time", c.requests), c.change);
    }
    uitest::Listing edited;
    // The listing is taken after the request, so it shows that the row has its old days again:
    // M-W-F-- and not MTWTFSS.
    EditPage("Time", {{"label", "switch-times", "0", "MTWTFSS"}}, &edited);
    EXPECT_EQ(edited.Named("switch-times").RowTexts(), std::vector<std::string>{"M-W-F--|07:05"});
    EXPECT_EQ(ModeValue(3, L"Switch Time"), L"135:07:05/");
}

TEST_F(TimePageTest, TranslatedDayNamesAreShownWhileEveryRowKeepsItsDays) {
    // "Time" is translated along with the days, which also changes the second column's heading and
    // the name in the category selector.
    ASSERT_TRUE(platform::WriteDeviceFile(
        LanguageFilePath(),
        "<Language>\r\n\t<Monday : Lundi>\r\n\t<Tuesday : Mardi>\r\n\t<Wednesday : Mercredi>\r\n"
        "\t<Thursday : Jeudi>\r\n\t<Friday : Vendredi>\r\n\t<Saturday : Samedi>\r\n"
        "\t<Sunday : Dimanche>\r\n\t<Days : Jours>\r\n\t<Time : Heure>\r\n"));
    Store(L"135:07:05/67:9:0/");
    // "Time" names the category too, in French now: the page is chosen by its position.
    const uitest::Listing opened = OpenedOn("#9");
    EXPECT_EQ(opened.Named("monday").text, "Lundi");
    EXPECT_EQ(opened.Named("sunday").text, "Dimanche");
    EXPECT_EQ(opened.Named("switch-times").columns, (std::vector<std::string>{"Jours", "Heure"}));
    // Day names are joined without a separator and a dash still stands for each missing day, so a
    // row's text no longer has one character per day. The days cannot be told from character
    // positions here.
    EXPECT_EQ(
        opened.Named("switch-times").RowTexts(),
        (std::vector<std::string>{"-----SamediDimanche|09:00", "Lundi-Mercredi-Vendredi--|07:05"}));

    // After "+" the rows are Tuesday, the weekend and 135 from the top, so row 1 is the weekend
    // entry 67:9:0/. Removing it leaves 2:18:45/135:07:05/, with digits and not French names in
    // the file.
    EditPage("#9", {{"click", "tuesday"},
                    {"type", "switch-time", "18:45"},
                    {"click", "add-switch-time"},
                    {"row", "switch-times", "1"},
                    {"click", "remove-switch-time"}});
    EXPECT_EQ(ModeValue(3, L"Switch Time"), L"2:18:45/135:07:05/")
        << "the untouched row keeps its days, the added one has Tuesday's";
}

TEST_F(TimePageTest, ADayWithoutATranslationShowsItsInitial) {
    ASSERT_TRUE(
        platform::WriteDeviceFile(LanguageFilePath(), "<Language>\r\n\t<Thursday : Jeudi>\r\n"));
    Store(L"4:7:5/");
    const uitest::Listing opened = OpenedOn("Time");
    std::vector<std::string> days;
    for (const char* day :
         {"monday", "tuesday", "wednesday", "thursday", "friday", "saturday", "sunday"})
        days.push_back(opened.Named(day).text);
    // Each name falls back on its own: one translated day does not require the others. Tuesday
    // shows T, and Saturday and Sunday both show S, so the initials alone do not identify a day.
    EXPECT_EQ(days, (std::vector<std::string>{"M", "T", "W", "Jeudi", "F", "S", "S"}));
    EXPECT_EQ(opened.Named("switch-times").RowTexts(),
              std::vector<std::string>{"---Jeudi---|07:05"});
}

TEST_F(TimePageTest, VeryLongDayNamesAreShownWholeAndEveryRowKeepsItsDays) {
    // The names add up to 190 characters in a row with all seven days. "Time" is left
    // untranslated, so ShownRows can still choose the page by name.
    std::string language = "<Language>\r\n";
    for (const char* day :
         {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"})
        language += std::string("\t<") + day + " : " + day + " of the working week>\r\n";
    ASSERT_TRUE(platform::WriteDeviceFile(LanguageFilePath(), language));
    Store(L"1234567:7:5/");
    const std::vector<std::string> rows = ShownRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.front().substr(0, rows.front().find('|')),
              "Monday of the working weekTuesday of the working weekWednesday of the working "
              "weekThursday of the working weekFriday of the working weekSaturday of the working "
              "weekSunday of the working week")
        << "past 98 characters";
    // With no row chosen, "-" rewrites the list as it was read. All seven digits must come back,
    // however long the text of the row is.
    EditPage("#9", {{"click", "remove-switch-time"}});
    EXPECT_EQ(ModeValue(3, L"Switch Time"), L"1234567:7:5/");
}

TEST_F(TimePageTest, TheDayButtonsAreUncheckedWheneverAPageIsShownAndStayAfterPlus) {
    std::vector<std::optional<bool>> monday;
    // A step that only looks: it notes whether Monday is down at that point and sends no change to
    // the page.
    auto record = [&monday](HWND w) { monday.push_back(List(w).Named("monday").checked); };
    Edit({
        [](HWND w) {
            Do(w, {"select", "category-selector", "Time"});
        },
        [](HWND w) {
            Do(w, {"click", "monday"});
        },
        [](HWND w) {
            Do(w, {"click", "add-switch-time"});
        },
        record,  // still down after "+"
        [](HWND w) {
            Do(w, {"select", "category-selector", "Misc"});
        },
        [](HWND w) {
            Do(w, {"select", "category-selector", "Time"});
        },
        record,  // up again
        [](HWND w) {
            // Monday is pressed again before the next two looks as well; otherwise the button
            // would already be up and they would prove nothing.
            Do(w, {"click", "monday"});
        },
        [](HWND w) {
            Do(w, {"select", "category-selector", "Time"});
        },
        record,  // the same page chosen again
        [](HWND w) {
            Do(w, {"click", "monday"});
        },
        [](HWND w) {
            // The "+" above left a change, so it is saved before another mode is selected.
            Do(w, {"click", "save"});
        },
        [](HWND w) {
            Do(w, {"select", "mode-selector", "Loud"});
        },
        record,  // another mode
        [](HWND w) { SendMessageW(w, WM_CLOSE, 0, 0); },
    });
    EXPECT_EQ(monday, (std::vector<std::optional<bool>>{true, false, false, false}));
}

TEST_F(TimePageTest, APageShownOffEmptiesItsListButKeepsTheValueUntilPlusOrMinus) {
    Store(L"135:07:05/");
    uitest::Listing off, onAgain;
    Edit({
        [](HWND w) {
            Do(w, {"select", "category-selector", "Time"});
        },
        [](HWND w) {
            Do(w, {"click", "enable"});
        },
        [&](HWND w) {
            // Listed before saving, while the page has just been shown off.
            off = List(w);
            Do(w, {"click", "save"});
        },
        [](HWND w) {
            Do(w, {"click", "quit"});
        },
    });
    EXPECT_TRUE(off.Named("switch-times").rows.empty());
    EXPECT_FALSE(off.Named("add-switch-time").enabled);
    // An empty list on screen does not mean an empty value: saving writes the flag as 0 and leaves
    // the switch times alone.
    EXPECT_EQ(ModeValue(3, L"Switch Time"), L"135:07:05/");
    EXPECT_EQ(ModeValue(3, L"EnableProgrammedSwitches"), L"0");

    // Shown on again the list stays empty, so "+" leaves the new entry alone.
    EditPage("Time",
             {{"click", "enable"},
              {"type", "switch-time", "18:45"},
              {"click", "tuesday"},
              {"click", "add-switch-time"}},
             &onAgain);
    EXPECT_EQ(onAgain.Named("switch-times").RowTexts(), std::vector<std::string>{"-T-----|18:45"});
    // "+" stores the rows of the list and nothing else, so the 135:07:05/ that was kept until now
    // is replaced.
    EXPECT_EQ(ModeValue(3, L"Switch Time"), L"2:18:45/");

    // A flag that is neither 0 nor 1 shows the page enabled, with an empty list too.
    Store(L"135:07:05/");
    mxbtest::SetModeValue(3, L"EnableProgrammedSwitches", L"2");
    const uitest::Listing two = OpenedOn("Time");
    EXPECT_TRUE(two.Named("add-switch-time").enabled);
    EXPECT_TRUE(two.Named("switch-times").rows.empty());
}

TEST_F(TimePageTest, ThePickerStartsAtTheDevicesLocalTime) {
    // Paris is one hour ahead of UTC in December, so a picker filled from UTC would show 8:41 for
    // this clock.
    mxbtest::HostZone zone("Europe/Paris");
    mxbtest::SetDeviceClock("2026-12-18T09:41:10");
    EXPECT_EQ(OpenedOn("Time").Named("switch-time").text, "9:41") << "local, not 08:41 UTC";
}

}  // namespace
