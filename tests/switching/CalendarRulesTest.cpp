// The "Calendar Rule" syntax and the decision a rule set makes at an appointment's start or end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/Text.h"
#include "switching/CalendarRules.h"

using namespace switching;

namespace {

// Runs tables of cases through three layers of the calendar rules: a rule text is split into
// entries, one entry is matched against an appointment's start or end, and the rule lists of
// several modes yield a switch or nothing. The layers build on each other, since an entry's mode,
// busy and category strings are what the later two tests pass in directly. This helper flattens
// parsed entries to one string, so a missing, extra, reordered or wrongly split entry shows up in
// a single comparison.
std::string Rules(const std::vector<CalendarRule>& rules) {
    std::string text;
    for (const CalendarRule& r : rules)
        text += "[" + platform::ToUtf8(r.mode) + "|" + platform::ToUtf8(r.busy) + "|" +
                platform::ToUtf8(r.category) + "]";
    return text;
}

TEST(ParseCalendarRules, ReadsEveryEntryWhole) {
    // Far past the 49 characters the last case speaks of, so a category cut at that length would
    // give a different string.
    std::string longCategory(300, 'x');
    struct Case {
        std::string value;
        std::string rules;
        const char* why;
    };
    // "/" ends an entry and the first two ":" split it; later colons belong to the category. So
    // "5:2:Room 1: Berlin/" gives 5, 2 and "Room 1: Berlin". With one colon, as in "5:2/", the 2
    // becomes the category and busy is filled in as -1.
    const Case cases[] = {
        {"5:2:Meeting/4:-1:/", "[5|2|Meeting][4|-1|]", "two entries in order"},
        {"", "", "an empty value"},
        {"5:2:Meeting", "", "text after the last / is no entry"},
        {"5:2:Room 1: Berlin/", "[5|2|Room 1: Berlin]", "the category may hold colons"},
        {"5:2/4:-1:/", "[5|-1|2][4|-1|]",
         "an entry with one colon takes any status, the rest is its category"},
        {"abc/4:-1:/", "[4|-1|]", "an entry without a colon is skipped"},
        {"3::/", "[3||]", "an empty busy field is kept as written"},
        {"2:1:" + longCategory + "/", "[2|1|" + longCategory + "]",
         "a category beyond 49 characters is read whole"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(Rules(ParseCalendarRules(platform::FromUtf8(c.value))), c.rules);
    }
}

TEST(CalendarRuleMatch, BusyStatusCategoryAndTheWayBack) {
    struct Case {
        CalendarRule rule;
        BoundaryAppointment appointment;
        int currentMode;
        bool matches;
        const char* why;
    };
    // The start cases run in mode 3 while their rule names 5, so a start matches without regard to
    // the current mode. At an end the rule's mode must equal it: rule 5 matches in mode 5 and not
    // in mode 4. An empty busy field equals status 0 alone, unlike -1.
    const Case cases[] = {
        {{L"5", L"2", L""}, {BoundaryKind::Start, 2, L""}, 3, true, "busy equals"},
        {{L"5", L"2", L""},
         {BoundaryKind::Start, 1, L""},
         3,
         false,
         "a busy rule does not fire for a tentative appointment"},
        {{L"5", L"-1", L""}, {BoundaryKind::Start, 3, L""}, 3, true, "-1 takes any status"},
        {{L"5", L"", L""}, {BoundaryKind::Start, 0, L""}, 3, true, "an empty busy field is free"},
        {{L"5", L"", L""},
         {BoundaryKind::Start, 2, L""},
         3,
         false,
         "an empty busy field is not any status"},
        {{L"5", L"-1", L"Meeting"},
         {BoundaryKind::Start, 2, L"Business, Meeting"},
         3,
         true,
         "the category is a part of the categories text"},
        {{L"5", L"-1", L"Meeting"},
         {BoundaryKind::Start, 2, L"meeting"},
         3,
         false,
         "the category is compared with its letter case"},
        {{L"5", L"-1", L"Room 1: Berlin"},
         {BoundaryKind::Start, 2, L"Room 1: Berlin, Travel"},
         3,
         true,
         "a category with a colon"},
        {{L"5", L"-1", L""},
         {BoundaryKind::End, 2, L""},
         5,
         true,
         "at an end the rule leads back from the current mode"},
        {{L"5", L"-1", L""},
         {BoundaryKind::End, 2, L""},
         4,
         false,
         "at an end a rule to another mode does not count"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(RuleMatches(c.rule, c.appointment, c.currentMode), c.matches);
    }
}

TEST(DecideCalendarSwitch, WhereAnAppointmentsStartAndEndLead) {
    struct Case {
        BoundaryAppointment appointment;
        int currentMode;
        const wchar_t* switchMode;
        std::vector<ModeCalendarRules> modes;
        std::optional<std::pair<int, int>> decided;  // target, owner
        const char* why;
    };
    // Each list is keyed by the mode that owns it. A start in mode 3 reads list 3: with status 2,
    // entry 4:1 fails, 5:2:Meeting matches, and the later 2:-1 entry is not reached. An end in
    // mode 5 looks for an owner whose entry leads to 5, here mode 3. The target is then the
    // remembered mode, so "2" gives {2, 3}, while "-1" falls back to the owner, {3, 3}.
    const Case cases[] = {
        {{BoundaryKind::Start, 2, L"Meeting"},
         3,
         L"-1",
         {{3, {{L"5", L"-1", L""}}}},
         {{5, 3}},
         "a start goes to the entry's mode and remembers the mode it came from"},
        {{BoundaryKind::Start, 2, L"Meeting"},
         3,
         L"-1",
         {{3, {{L"4", L"1", L""}, {L"5", L"2", L"Meeting"}, {L"2", L"-1", L""}}}},
         {{5, 3}},
         "the first matching entry wins"},
        {{BoundaryKind::Start, 2, L""},
         3,
         L"-1",
         {{3, {{L"4", L"1", L""}}}},
         std::nullopt,
         "no entry matches: nothing"},
        {{BoundaryKind::End, 2, L""},
         5,
         L"3",
         {{1, {}}, {2, {{L"4", L"-1", L""}}}, {3, {{L"5", L"-1", L""}}}},
         {{3, 3}},
         "an end goes back to the remembered mode"},
        {{BoundaryKind::End, 2, L""},
         5,
         L"2",
         {{3, {{L"5", L"-1", L""}}}},
         {{2, 3}},
         "a time switch recorded meanwhile is where the end leads"},
        {{BoundaryKind::End, 2, L""},
         5,
         L"-1",
         {{3, {{L"5", L"-1", L""}}}},
         {{3, 3}},
         "with none remembered the owner of the rule is the way back"},
        {{BoundaryKind::End, 2, L""},
         4,
         L"3",
         {{3, {{L"5", L"-1", L""}}}},
         std::nullopt,
         "the user chose another mode meanwhile: the end switches nothing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        auto decided = DecideCalendarSwitch(c.appointment, c.currentMode, c.switchMode, c.modes);
        // Must come before the values are read: it leaves the test on a mismatch, so inside the
        // branch below both optionals are known to hold a pair.
        ASSERT_EQ(decided.has_value(), c.decided.has_value());
        if (decided) {
            EXPECT_EQ(decided->target, c.decided->first);
            EXPECT_EQ(decided->owner, c.decided->second);
        }
    }
}

}  // namespace
