// The calendar questions of the switching layer, asked of the emulated device with real
// calendar files in D/calendar.ics at chosen device clock times.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/base/Text.h"
#include "platform/base/Time.h"
#include "platform/calendar/Calendar.h"
#include "support/TempDevice.h"
#include "support/TestCalendar.h"
#include "switching/CalendarAccess.h"
#include "switching/SwitchSchedule.h"

using namespace core;
using namespace switching;

namespace {

using mxbtest::HostZone;
using mxbtest::IcsCalendar;
using mxbtest::LocalText;
using mxbtest::SetDeviceClock;
using mxbtest::TempDevice;
using mxbtest::WriteDeviceCalendar;

// A plain list, compared the way the editor's combo box compares its items.
class PlainList : public CategoryList {
  public:
    // Adds without looking for duplicates, so a name that the code under test fails to look up
    // first shows up twice in items.
    void AddString(const std::wstring& text) override { items.push_back(platform::ToUtf8(text)); }
    // Compares whole items without regard to case: with "Meeting" in the list, "meeting" is found
    // but "Meet" is not.
    bool ContainsExact(const std::wstring& text) override {
        for (const std::string& item : items)
            if (platform::EqualsNoCase(platform::FromUtf8(item), text))
                return true;
        return false;
    }
    // Kept in the order of adding and as UTF-8, so a test can compare it directly with a list of
    // plain string literals.
    std::vector<std::string> items;
};

// None stays when there is no boundary, or when no appointment returned for that moment starts or
// ends at it.
enum class Kind { None, Start, End };

// The calendar's next boundary from the start of the clock's minute on (a boundary earlier in
// the current minute counts, as the scheduled run, started at second 5, counts it), or from the
// clock itself; with the kind, busy status and categories text of the appointment that gives it.
struct Answer {
    // Local time as text, such as "2025-03-10T10:00:00", or "none". A row that gives just {"none"}
    // leaves the other members at their defaults, which is what Ask returns when it finds no
    // boundary.
    std::string boundary;
    Kind kind = Kind::None;
    // The rows below expect 0 for free, 1 for tentative and 2 for busy appointments. The default
    // -1 is none of these, so an answer whose appointment was not found cannot pass for a free
    // one.
    LONG busy = -1;
    std::string categories = "";
    // Compares all four members, so a right time with the wrong appointment behind it still fails.
    bool operator==(const Answer&) const = default;
};

// GoogleTest prints both sides of a failed EXPECT_EQ through this. It finds the operator because
// it stands in the same namespace as Answer. The kind is cast since a scoped enum has no output of
// its own.
std::ostream& operator<<(std::ostream& out, const Answer& a) {
    return out << "{" << a.boundary << ", kind " << static_cast<int>(a.kind) << ", busy " << a.busy
               << ", [" << a.categories << "]}";
}

// Asks two questions: first when the next boundary is, then which appointments touch that moment.
// If the two disagree, the kind stays None and the comparison in the test fails. The device clock
// must be set before the call.
Answer Ask(bool exact) {
    // A minute in FILETIME units of 100 nanoseconds: 60 times 10,000,000 is 600,000,000.
    constexpr ULONGLONG kMinute = 60ULL * 10000000ULL;
    ULONGLONG now = NowMoment();
    // One unit before the minute begins, so that a boundary exactly on the minute still lies after
    // it: a clock of 10:15:40 gives 10:14:59.9999999, and a start at 10:15:00 comes later than
    // that.
    ULONGLONG after = exact ? now : now - now % kMinute - 1;
    CalendarConnection holder;
    ULONGLONG boundary = NextCalendarBoundary(&holder, after);
    // The holder went in empty and must come back empty: the question opens the calendar for
    // itself and may not leave it open. The same is checked after the second question.
    EXPECT_EQ(holder.calendar, nullptr) << "the connection is closed again";
    Answer answer;
    // Zero stands for no boundary. Returning here keeps it from being turned into a date and used
    // as a range.
    if (!boundary) {
        answer.boundary = "none";
        return answer;
    }
    // The boundary is turned into local time before it is written out, so the expected texts in
    // the tables are wall-clock times in the fixture's zone.
    SYSTEMTIME local = platform::LocalTimeFromMs(platform::MsFromFileTime(boundary));
    answer.boundary = platform::FormatLocalTime(local);
    // A start wins over an end at the same moment: the appointment that begins is the news.
    for (const Appointment& a : AppointmentsBetween(&holder, boundary, boundary)) {
        // A start replaces whatever was noted before, an end only what is not a start. With one
        // meeting ending at 10:00 and another beginning then, the answer is the start in whichever
        // order they are listed. Among several starts the last one listed is kept. Appointments
        // that merely run through the moment match neither test.
        if (a.start == boundary || (a.end == boundary && answer.kind != Kind::Start)) {
            answer.kind = a.start == boundary ? Kind::Start : Kind::End;
            answer.busy = a.busyStatus;
            answer.categories = platform::ToUtf8(a.categories);
        }
    }
    EXPECT_EQ(holder.calendar, nullptr) << "the connection is closed again";
    return answer;
}

// Adds the line break after the last line itself, so lines must come without one. Events joined
// with + become several appointments of one calendar.
std::string Event(const std::string& lines) {
    return "BEGIN:VEVENT\n" + lines + "\nEND:VEVENT\n";
}

// GoogleTest builds a new fixture for each test, so the tests share neither device nor zone.
// Within one test the rows of a table do share them, and each row sets its own calendar.
class CalendarAccessTest : public ::testing::Test {
  protected:
    TempDevice device_;
    // Fixed, so that the results do not depend on the zone of the machine. Berlin is one hour
    // ahead of UTC in winter and two in summer, which lets the rows cover both offsets and the
    // change between them.
    HostZone zone_{"Europe/Berlin"};
};

// Each real calendar at a time inside its period gives the boundary that a person reading the
// file would name.
TEST_F(CalendarAccessTest, RealCalendarsGiveTheBoundaryTheirFilesDescribe) {
    // The clock is a local time without an offset. The last member takes no part in the
    // comparison; it is shown with a failure to explain the expected answer.
    struct Case {
        const char* file;
        const char* clock;
        Answer expected;
        const char* why;
    };
    // The expected times can be worked out by hand. In September 12:00 Pacific time is 19:00 UTC
    // and so 21:00 in Berlin; in July 23:00 UTC is 01:00 of the next day. For the series every two
    // weeks, December 31 is excluded, and 14 days on is January 14. A new row needs such a
    // reckoning of its own, not a copy of what the code returned.
    const Case cases[] = {
        {"google-dst-recurring.ics",
         "2019-03-27T19:30:00",
         {"2019-03-27T21:00:00", Kind::End, 2, ""},
         "the weekly Chaostreff (19:00-21:00 Berlin) is running"},
        {"thunderbird-moved-instances.ics",
         "2019-03-08T00:30:00",
         {"2019-03-08T01:00:00", Kind::Start, 2, ""},
         "the 02:00 instance of March 8 was moved to 01:00"},
        {"exchange-allday-recurrence-id.ics",
         "2020-04-16T12:00:00",
         {"2020-04-17T00:00:00", Kind::Start, 0, ""},
         "the all-day bin day of April 16 was moved to the 17th; FREE"},
        {"evolution-override.ics",
         "2020-09-22T10:00:00",
         {"2020-09-23T00:00:00", Kind::End, 2, ""},
         "the replaced all-day Tuesday runs until midnight"},
        {"exchange-o365-busy-tentative.ics",
         "2024-12-31T14:00:00",
         {"2025-01-14T15:00:00", Kind::Start, 1, ""},
         "December 31 is an EXDATE; the series is TENTATIVE every two weeks at 15:00"},
        {"exchange-free-busy-timezones.ics",
         "2020-09-10T10:00:00",
         {"2020-09-10T21:00:00", Kind::Start, 0, ""},
         "12:00 in \"Pacific Standard Time\" is 21:00 in Berlin; FREE"},
        {"exchange-tentative-category.ics",
         "2023-12-15T14:00:00",
         {"2023-12-15T15:00:00", Kind::Start, 2, "Professionnel"},
         "Europe/Paris has no VTIMEZONE in the file and is the system's zone"},
        {"exchange-tentative-category.ics",
         "2024-01-08T10:00:00",
         {"2024-01-08T11:00:00", Kind::Start, 1, ""},
         "the zone named \" 1\" is the file's own; TENTATIVE"},
        {"apple-status-tentative.ics",
         "2022-07-05T00:30:00",
         {"2022-07-05T01:00:00", Kind::Start, 1, ""},
         "23:00 UTC with STATUS:TENTATIVE"},
        {"apple-status-tentative.ics",
         "2022-07-06T12:00:00",
         {"2022-07-07T18:00:00", Kind::Start, 2, ""},
         "the cancelled meeting of July 6 is passed over"},
        {"outlook16-busy-tabfold.ics",
         "2021-12-19T13:15:00",
         {"2021-12-19T13:30:00", Kind::End, 2, ""},
         "the quoted TZID and TAB-folded lines read as any other"},
        {"outlook12-allday-free.ics",
         "2009-06-21T08:00:00",
         {"2009-06-22T00:00:00", Kind::End, 0, ""},
         "an all-day FREE meeting ends at local midnight"},
        {"sunbird-floating-tentative.ics",
         "2006-01-12T13:00:00",
         {"2006-01-12T13:30:00", Kind::Start, 2, "School"},
         "floating times are local"},
        {"rfc2445-examples-libical.ics",
         "2026-06-01T12:00:00",
         {"2026-11-02T00:00:00", Kind::Start, 2, "ANNIVERSARY, PERSONAL, SPECIAL OCCASION"},
         "the yearly anniversary from 1997, with three categories"},
        {"zimbra-recur-instances.ics",
         "2012-11-05T12:00:00",
         {"2012-11-06T19:00:00", Kind::Start, 2, ""},
         "the RDATE of November 5 was moved to the 7th; the first Tuesday comes first"},
        {"exchange-broken-description.ics",
         "2024-10-07T09:00:00",
         {"2024-10-07T10:00:00", Kind::Start, 1, ""},
         "the last meeting: UNTIL 08:00 UTC is 10:00 local, where the floating series meets"},
    };
    for (const Case& c : cases) {
        // One loop serves all rows, so without this a failure would not say which file and time it
        // belongs to.
        SCOPED_TRACE(std::string(c.file) + " at " + c.clock + ": " + c.why);
        // Ends the test at a failed import, because the answer would then come from something
        // other than this row's file.
        ASSERT_TRUE(platform::ImportCalendar(mxbtest::TestData(std::string("ics/") + c.file)).ok());
        // Must come before Ask, which reads the clock to decide where its search begins.
        SetDeviceClock(c.clock);
        EXPECT_EQ(Ask(false), c.expected);
    }
}

// Every start and end of every appointment is a boundary, whatever else runs then.
TEST_F(CalendarAccessTest, FindsTheNextBoundaryOfAnyAppointment) {
    // The fixed seed makes the garbage the same bytes in every run, so a failure on it can be
    // repeated.
    std::mt19937 random(42);
    // 50 times 1024 is 51,200 bytes; each is then filled with the low eight bits of a random
    // number, so zero bytes and line breaks can occur too.
    std::string noise(50 * 1024, '\0');
    for (char& c : noise)
        c = static_cast<char>(random());
    // The times carry neither a zone nor a Z, so they are floating and read as local time. Several
    // rows share this appointment, and changing it changes their expected answers.
    const std::string meeting =
        Event("UID:m\nDTSTART:20250310T090000\nDTEND:20250310T100000\nCATEGORIES:Meeting");
    // Differs from the meeting in status and has no categories, so an answer shows which of the
    // two gave it: busy 1 and an empty text mean this one.
    const std::string later =
        Event("UID:l\nDTSTART:20250310T110000\nDTEND:20250310T113000\nSTATUS:TENTATIVE");
    struct Case {
        const char* rule;
        // A string rather than a literal, since most rows put their calendar together from events
        // when the table is built.
        std::string calendar;  // the whole file
        const char* clock;
        // The same calendar and clock can give different answers: at 10:15:40, an appointment from
        // 10:15:00 to 10:45:00 gives its start when counted from the minute and its end when
        // counted from the clock.
        bool exact;  // from the clock itself, else from the start of its minute
        Answer expected;
    };
    // Some rows tell a right answer from a likely wrong one. The zoned daily series meets at
    // 09:00, which is 08:00 UTC on March 27 but 07:00 UTC on March 30; repeated at a fixed UTC
    // time it would come at 10:00 local. The all-day appointment ends at 00:00 local, which is
    // 23:00 UTC the day before; midnight taken as UTC would give 01:00. The appointment without
    // length lies at 10:00, ahead of the one at 11:00, so it would be the answer if it counted.
    const Case cases[] = {
        {"an empty calendar has no boundary",
         IcsCalendar(""),
         "2025-03-10T09:30:00",
         false,
         {"none"}},
        {"a broken file is an empty calendar",
         "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nDTSTART:2025",
         "2025-03-10T09:30:00",
         false,
         {"none"}},
        {"50 KB of garbage are an empty calendar", noise, "2025-03-10T09:30:00", false, {"none"}},
        {"09:00-10:00 at 09:30 counted exactly: its end",
         IcsCalendar(meeting),
         "2025-03-10T09:30:00",
         true,
         {"2025-03-10T10:00:00", Kind::End, 2, "Meeting"}},
        {"09:00-10:00 at 09:30 from the minute: its end",
         IcsCalendar(meeting),
         "2025-03-10T09:30:00",
         false,
         {"2025-03-10T10:00:00", Kind::End, 2, "Meeting"}},
        {"after an appointment's end the next one's start",
         IcsCalendar(meeting + later),
         "2025-03-10T10:30:00",
         false,
         {"2025-03-10T11:00:00", Kind::Start, 1, ""}},
        {"nothing comes after the last end",
         IcsCalendar(meeting),
         "2025-03-10T10:30:00",
         false,
         {"none"}},
        {"a start earlier in the current minute counts from the minute",
         IcsCalendar(Event("UID:a\nDTSTART:20250310T101500\nDTEND:20250310T104500")),
         "2025-03-10T10:15:40",
         false,
         {"2025-03-10T10:15:00", Kind::Start, 2, ""}},
        {"counted exactly it has started, and its end is next",
         IcsCalendar(Event("UID:a\nDTSTART:20250310T101500\nDTEND:20250310T104500")),
         "2025-03-10T10:15:40",
         true,
         {"2025-03-10T10:45:00", Kind::End, 2, ""}},
        {"an appointment from yesterday to tomorrow gives its end",
         IcsCalendar(
             Event("UID:a\nDTSTART:20250309T140000\nDTEND:20250311T120000\nCATEGORIES:Conference")),
         "2025-03-10T09:30:00",
         false,
         {"2025-03-11T12:00:00", Kind::End, 2, "Conference"}},
        {"a running appointment no longer hides one that starts inside it",
         IcsCalendar(
             Event("UID:a\nDTSTART:20250310T090000\nDTEND:20250310T120000") +
             Event("UID:b\nDTSTART:20250310T100000\nDTEND:20250310T110000\nTRANSP:TRANSPARENT")),
         "2025-03-10T09:30:00",
         false,
         {"2025-03-10T10:00:00", Kind::Start, 0, ""}},
        {"cancelled appointments are passed over",
         IcsCalendar(Event("UID:a\nDTSTART:20250310T100000\nDURATION:PT30M\nSTATUS:CANCELLED") +
                     later),
         "2025-03-10T09:30:00",
         false,
         {"2025-03-10T11:00:00", Kind::Start, 1, ""}},
        {"an appointment without length begins and ends nothing",
         IcsCalendar(Event("UID:a\nDTSTART:20250310T100000") + later),
         "2025-03-10T09:30:00",
         false,
         {"2025-03-10T11:00:00", Kind::Start, 1, ""}},
        {"an EXDATE of today moves the boundary to tomorrow",
         IcsCalendar(Event("UID:a\nDTSTART:20250301T100000\nDURATION:PT30M\nRRULE:FREQ=DAILY\n"
                           "EXDATE:20250310T100000")),
         "2025-03-10T09:30:00",
         false,
         {"2025-03-11T10:00:00", Kind::Start, 2, ""}},
        {"a RECURRENCE-ID moves today's instance",
         IcsCalendar(Event("UID:a\nDTSTART:20250301T100000\nDURATION:PT30M\nRRULE:FREQ=DAILY") +
                     Event("UID:a\nRECURRENCE-ID:20250310T100000\nDTSTART:"
                           "20250310T140000\nDURATION:PT30M\nCATEGORIES:Moved")),
         "2025-03-10T09:30:00",
         false,
         {"2025-03-10T14:00:00", Kind::Start, 2, "Moved"}},
        {"an all-day appointment ends at local midnight, not shifted by the UTC offset",
         IcsCalendar(Event(
             "UID:a\nDTSTART;VALUE=DATE:20250310\nDTEND;VALUE=DATE:20250311\nTRANSP:TRANSPARENT")),
         "2025-03-10T09:30:00",
         false,
         {"2025-03-11T00:00:00", Kind::End, 0, ""}},
        {"in the week the clocks change, a zoned series keeps its local hour",
         IcsCalendar(Event("UID:a\nDTSTART;TZID=Europe/Berlin:20250327T090000\nDURATION:PT30M\n"
                           "RRULE:FREQ=DAILY")),
         "2025-03-30T08:00:00",
         false,
         {"2025-03-30T09:00:00", Kind::Start, 2, ""}},
        {"an appointment that ended before now gives no boundary",
         IcsCalendar(
             Event("UID:a\nDTSTART:20250310T080000\nDTEND:20250310T083000\nCATEGORIES:Early\n"
                   "X-MICROSOFT-CDO-BUSYSTATUS:OOF")),
         "2025-03-10T09:30:00",
         false,
         {"none"}},
        {"a categories text longer than 59 characters is given whole",
         IcsCalendar(Event("UID:a\nDTSTART:20250310T100000\nDURATION:PT30M\n"
                           "CATEGORIES:Quarterly business review,"
                           "Customer visit at headquarters,Travel by train")),
         "2025-03-10T09:30:00",
         false,
         {"2025-03-10T10:00:00", Kind::Start, 2,
          "Quarterly business review, Customer visit at headquarters, Travel by train"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        // The row's text is the whole calendar, so rows need not agree on UIDs: many of them use
        // "a" for unrelated appointments.
        WriteDeviceCalendar(c.calendar);
        SetDeviceClock(c.clock);
        EXPECT_EQ(Ask(c.exact), c.expected);
    }
}

// Checks which names come into the list, how they are cut and in which order. PlainList stands in
// for the editor's combo box, so no window is needed.
TEST_F(CalendarAccessTest, FillsTheCategoryListWithEachNameOnce) {
    struct Case {
        const char* rule;
        std::string calendar;
        std::vector<std::string> expected;
    };
    // Each expected list begins with the empty item. In the second row Business and Meeting go in
    // first, then "meeting" is found already there and just Travel is added. In the third the
    // single appointment of December 2024 is left out, while the weekly one, begun in November
    // 2024, still has instances in 2025 and is named.
    const Case cases[] = {
        {"an empty calendar leaves only the empty item", IcsCalendar(""), {""}},
        {"names are cut at the comma and found again without regard to case",
         IcsCalendar(Event("UID:a\nDTSTART:20250310T090000\nCATEGORIES:Business,Meeting") +
                     Event("UID:b\nDTSTART:20250311T090000\nCATEGORIES:meeting,Travel")),
         {"", "Business", "Meeting", "Travel"}},
        {"appointments from January 1st of this year on, in the order of the file",
         IcsCalendar(Event("UID:a\nDTSTART:20241220T090000\nCATEGORIES:Last year") +
                     Event("UID:b\nDTSTART:20241104T090000\nRRULE:FREQ=WEEKLY\nCATEGORIES:Weekly") +
                     Event("UID:c\nDTSTART;VALUE=DATE:20250101\nCATEGORIES:New year") +
                     Event("UID:d\nDTSTART:20260105T090000\nCATEGORIES:Next year")),
         {"", "Weekly", "New year", "Next year"}},
        {"cancelled appointments name nothing",
         IcsCalendar(
             Event("UID:a\nDTSTART:20250310T090000\nSTATUS:CANCELLED\nCATEGORIES:Called off")),
         {""}},
        {"a name longer than 149 characters is added whole",
         IcsCalendar(Event("UID:a\nDTSTART:20250310T090000\nCATEGORIES:" + std::string(200, 'x'))),
         {"", std::string(200, 'x')}},
    };
    // Set once for all rows, as it decides what "this year" means in the table: from January 1st,
    // 2025. Another year here would change which names are expected.
    SetDeviceClock("2025-03-10T09:30:00");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        WriteDeviceCalendar(c.calendar);
        // A new list for each row, or names from the row before would be found in it and not be
        // added again.
        PlainList list;
        CalendarConnection holder;
        FillCategoryList(&holder, list);
        // Comparing the vectors checks order, spelling and number together, so a name added twice
        // fails as well as one left out.
        EXPECT_EQ(list.items, c.expected);
        EXPECT_EQ(holder.calendar, nullptr) << "the connection is closed again";
    }
}

TEST_F(CalendarAccessTest, OpeningAndClosingAConnection) {
    CalendarConnection holder;
    // An assertion that ends the test, because the checks after it make sense only with an open
    // connection.
    ASSERT_EQ(OpenCalendarConnection(&holder), 1);
    EXPECT_NE(holder.calendar, nullptr);
    CloseCalendarConnection(&holder);
    EXPECT_EQ(holder.calendar, nullptr);
    CloseCalendarConnection(&holder);  // closing an empty holder does nothing
    // Without a holder there is nowhere to put the connection; the call must answer 0, where a
    // successful one answers 1.
    EXPECT_EQ(OpenCalendarConnection(nullptr), 0);
}

}  // namespace
