// How an apply reads the flags and numbers of a mode document.
#include <gtest/gtest.h>

#include <climits>

#include "apply/Flags.h"

using namespace core;
using namespace apply;

namespace {

// Builds a mode document in memory, with no file behind it. Each value line has to bring its own
// line end, because the closing tag follows the text directly; an empty string gives a mode that
// holds no keys at all.
SettingsFile Document(const std::wstring& valueLines) {
    SettingsFile mode;
    mode.Text() = L"<Mode>\n" + valueLines + L"<\\Mode>";
    return mode;
}

TEST(FlagsTest, NumbersReadAsTheCLibraryReadsThem) {
    struct Case {
        const char* rule;
        const wchar_t* value;  // null: the key is absent
        int number;
    };
    // The two rows beyond an int use 4294967297, which is 2^32 + 1: cut to 32 bits it would read
    // as 1, and its negative as -1, so a reader that wraps fails both rows.
    const Case cases[] = {
        {"a plain number", L"42", 42},
        {"leading blanks and a tab are skipped", L" \t 7", 7},
        {"a plus sign", L"+3", 3},
        {"a minus sign", L"-120", -120},
        {"reading stops at the first non-digit", L"12abc", 12},
        {"a blank ends the number", L"1 2", 1},
        {"no digits give 0", L"abc", 0},
        {"a sign without digits gives 0", L"-", 0},
        {"an empty value gives 0", L"", 0},
        {"an absent key gives 0", nullptr, 0},
        {"leading zeros", L"007", 7},
        {"a number beyond an int stays at the limit, it does not wrap to 1", L"4294967297",
         INT_MAX},
        {"and below", L"-4294967297", INT_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        // Null leaves the whole line out, while L"" still gives the line "<Number : >". The two
        // are different documents, and both have to read as 0.
        std::wstring line = c.value ? L"\t<Number : " + std::wstring(c.value) + L">\n" : L"";
        EXPECT_EQ(NumberValue(Document(line), L"Number"), c.number);
    }
}

TEST(FlagsTest, ACategoryIsOnOnlyAtOneWhileNotificationsAreOnAtAnyNumberButZero) {
    struct Case {
        const char* rule;
        const wchar_t* value;  // null: the flag is absent
        bool category;
        bool notifications;
    };
    // The rows with 2, -1 and 4294967297 are those where the two readings part: the number is not
    // 0, so notifications are on, but it is not exactly 1, so the category is off.
    const Case cases[] = {
        {"1 is on", L"1", true, true},
        {"01 counts as 1", L"01", true, true},
        {"a blank before the digit", L" 1", true, true},
        {"1 with text after it", L"1st", true, true},
        {"0 is off", L"0", false, false},
        {"2 is not 1, but is not 0 either", L"2", false, true},
        {"-1 likewise", L"-1", false, true},
        {"a value that does not start with a digit is 0", L"x1", false, false},
        {"an empty flag is 0", L"", false, false},
        {"an absent flag is 0", nullptr, false, false},
        {"a number that would wrap round to 1 is not 1", L"4294967297", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        // Both flags get the same text, so one row checks the two readings against each other. For
        // null neither line is written.
        std::wstring lines;
        if (c.value)
            lines = L"\t<EnableVolume : " + std::wstring(c.value) + L">\n\t<EnableNotifs : " +
                    c.value + L">\n";
        SettingsFile mode = Document(lines);
        EXPECT_EQ(CategoryOn(mode, L"EnableVolume"), c.category);
        EXPECT_EQ(NotificationsOn(mode), c.notifications);
    }
}

}  // namespace
