// The device's calendar read from real iCalendar texts in D/calendar.ics: which occurrences it
// gives, with which local times, busy status and categories; what it makes of broken files;
// the parsed copy it keeps; import and clear.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <random>
#include <string>
#include <vector>

#include "platform/base/Text.h"
#include "platform/base/Time.h"
#include "platform/calendar/Calendar.h"
#include "platform/storage/Device.h"
#include "support/TempDevice.h"
#include "support/TestCalendar.h"

namespace {

using mxbtest::HostZone;
using mxbtest::IcsCalendar;
using mxbtest::LocalFileTime;
using mxbtest::LocalText;
using mxbtest::TempDevice;
using mxbtest::WriteDeviceCalendar;

// Start, end, busy status, categories in brackets and summary become one string, so a single
// comparison checks them together and a failure prints readably. The tables below hold such
// strings, for example "2025-03-10T09:00:00 2025-03-10T10:00:00 2 [] A", so a change of format
// here means changing them too. As the cases show, the number is 0 for free, 1 for tentative, 2
// for busy and 3 for out of office.
std::string Describe(const platform::CalendarOccurrence& o) {
    return LocalText(o.start) + " " + LocalText(o.end) + " " + std::to_string(o.busyStatus) + " [" +
           platform::ToUtf8(o.categories) + "] " + platform::ToUtf8(o.summary);
}

// The first `count` occurrences that end on or after the day of `from`, as the device's
// calendar gives them now.
std::vector<std::string> Occurrences(const char* from, std::size_t count = 10) {
    // The calendar is opened anew on each call, so a test can rewrite the file between two calls
    // and see what the device makes of it then.
    auto calendar = platform::Calendar::Open();
    // An ASSERT cannot be used here, since it returns without a value and this function returns a
    // list. The failure is recorded and the caller gets an empty list instead.
    EXPECT_TRUE(calendar.ok());
    std::vector<std::string> found;
    if (!calendar)
        return found;
    // The time of day in `from` is dropped: asked from 2025-03-10T12:00:00, an event that ended at
    // 09:00 that morning is still given. Tests that call OccurrencesEndingFrom themselves pass
    // their moment uncut.
    auto walk = calendar->OccurrencesEndingFrom(platform::StartOfLocalDay(LocalFileTime(from)));
    platform::CalendarOccurrence o;
    // The size is tested before Next, so a series without an end is not walked further than
    // `count`, and no occurrence is fetched that would then be dropped.
    while (found.size() < count && walk.Next(o))
        found.push_back(Describe(o));
    return found;
}

// GoogleTest builds a new fixture for each test, so no test sees the calendar file or the zone
// that another one set up.
class CalendarTest : public ::testing::Test {
  protected:
    // Holds the folder in which the tests find and replace calendar.ics. It is built before the
    // zone and destroyed after it.
    TempDevice device_;
    // The local zone unless a test declares a HostZone of its own. Berlin is one hour ahead of UTC
    // until 30 March 2025 and two hours from then on, so 08:00Z on 10 March reads 09:00.
    HostZone zone_{"Europe/Berlin"};
};

// Onsets are yearly from 1601: -07:00 from the second Sunday of March, -08:00 from the first
// Sunday of November. In 2025 daylight time begins on 9 March, so 09:00 on 10 March is 16:00Z,
// which is 17:00 in Berlin.
const char* const kPacificZone =
    "BEGIN:VTIMEZONE\nTZID:Pacific Standard Time\n"
    "BEGIN:STANDARD\nDTSTART:16010101T020000\nTZOFFSETFROM:-0700\nTZOFFSETTO:-0800\n"
    "RRULE:FREQ=YEARLY;INTERVAL=1;BYDAY=1SU;BYMONTH=11\nEND:STANDARD\n"
    "BEGIN:DAYLIGHT\nDTSTART:16010101T020000\nTZOFFSETFROM:-0800\nTZOFFSETTO:-0700\n"
    "RRULE:FREQ=YEARLY;INTERVAL=1;BYDAY=2SU;BYMONTH=3\nEND:DAYLIGHT\nEND:VTIMEZONE\n";

// One row of the table below: a calendar body, the day it is asked from and the full answer. Rows
// are filled in by position, so the order of the fields matters.
struct OccurrenceCase {
    // Says in words what the row shows; it is printed with a failure through SCOPED_TRACE.
    const char* rule;
    std::string body;  // inside the VCALENDAR
    const char* from;  // the occurrences that end on this day or later
    // In the form that Describe gives, in the order of the walk. The whole list is compared, so
    // one occurrence too many fails as surely as a missing one.
    std::vector<std::string> expected;
    // Last and with a default, so that only the rows that depend on another zone need to name one.
    const char* zone = "Europe/Berlin";
};

// The lines must come without a final newline, or an empty line would stand before END:VEVENT.
// Results can be joined with + to put several events into one body.
std::string Event(const std::string& lines) {
    return "BEGIN:VEVENT\n" + lines + "\nEND:VEVENT\n";
}

// Each row writes its own calendar and asks for it in its own zone. A row holds one rule, so when
// one fails its trace names the rule that broke. Events mostly leave out what the rule does not
// need: without DTEND a timed event is expected with its end equal to its start.
TEST_F(CalendarTest, GivesTheOccurrencesThatTheFileDescribes) {
    // New York changes its clocks on 9 March 2025, Berlin on the 30th, so 09:00 there on 10 March
    // is 13:00Z and 14:00 here. UNTIL=20080323T235959Z is already 24 March 05:29:59 in Kolkata,
    // yet a date series ends on the 23rd as written. A Monday start with BYDAY=TU;COUNT=2 gives
    // three occurrences, the start not being counted. In the ten-year row, asked from 2025-03-11,
    // the ninth year falls in 2034, inside the walk, the eleventh in 2036, past it.
    const OccurrenceCase cases[] = {
        {"a UTC time is converted to local time",
         Event("UID:a\nSUMMARY:A\nDTSTART:20250310T080000Z\nDTEND:20250310T090000Z"),
         "2025-03-10T00:00:00",
         {"2025-03-10T09:00:00 2025-03-10T10:00:00 2 [] A"}},
        {"a Windows zone name is found in the file's own VTIMEZONE",
         std::string(kPacificZone) +
             Event("UID:a\nSUMMARY:A\nDTSTART;TZID=Pacific Standard Time:20250310T090000\n"
                   "DTEND;TZID=Pacific Standard Time:20250310T100000"),
         "2025-03-10T00:00:00",
         {"2025-03-10T17:00:00 2025-03-10T18:00:00 2 [] A"}},
        {"a TZID without a VTIMEZONE is the system zone of that name",
         Event("UID:a\nSUMMARY:A\nDTSTART;TZID=America/New_York:20250310T090000\n"
               "DTEND;TZID=America/New_York:20250310T100000"),
         "2025-03-10T00:00:00",
         {"2025-03-10T14:00:00 2025-03-10T15:00:00 2 [] A"}},
        {"a Windows zone name without a VTIMEZONE is the IANA zone ICU maps it to",
         Event("UID:a\nSUMMARY:A\nDTSTART;TZID=Pacific Standard Time:20250310T090000\n"
               "DTEND;TZID=\"W. Europe Standard Time\":20250310T180000"),
         "2025-03-10T00:00:00",
         {"2025-03-10T17:00:00 2025-03-10T18:00:00 2 [] A"}},
        {"a Windows name that ICU does not know is floating like any unknown name",
         Event("UID:a\nSUMMARY:A\nDTSTART;TZID=Customized Time Zone:20250310T090000"),
         "2025-03-10T00:00:00",
         {"2025-03-10T09:00:00 2025-03-10T09:00:00 2 [] A"}},
        {"a TZID that names no zone at all leaves the time floating",
         Event("UID:a\nSUMMARY:A\nDTSTART;TZID=Mars/Olympus Mons:20250310T090000\n"
               "DTEND;TZID=Mars/Olympus Mons:20250310T100000"),
         "2025-03-10T00:00:00",
         {"2025-03-10T09:00:00 2025-03-10T10:00:00 2 [] A"}},
        {"a TZID that climbs out of the system's zone folder is not looked up there",
         Event("UID:a\nSUMMARY:A\nDTSTART;TZID=../../../../../../../../usr/share/zoneinfo/America/"
               "New_York:20250310T090000"),
         "2025-03-10T00:00:00",
         {"2025-03-10T09:00:00 2025-03-10T09:00:00 2 [] A"}},
        {"a floating time is local time",
         Event("UID:a\nSUMMARY:A\nDTSTART:20250310T090000\nDTEND:20250310T100000"),
         "2025-03-10T00:00:00",
         {"2025-03-10T09:00:00 2025-03-10T10:00:00 2 [] A"}},
        {"an all-day event runs from local midnight to local midnight",
         Event("UID:a\nSUMMARY:A\nDTSTART;VALUE=DATE:20250310\nDTEND;VALUE=DATE:20250311"),
         "2025-03-10T00:00:00",
         {"2025-03-10T00:00:00 2025-03-11T00:00:00 2 [] A"}},
        {"an all-day event stays on its date in a zone west of UTC",
         Event("UID:a\nSUMMARY:A\nDTSTART;VALUE=DATE:20250310\nDTEND;VALUE=DATE:20250311"),
         "2025-03-10T00:00:00",
         {"2025-03-10T00:00:00 2025-03-11T00:00:00 2 [] A"},
         "America/Los_Angeles"},
        {"an all-day event without DTEND lasts one day",
         Event("UID:a\nSUMMARY:A\nDTSTART;VALUE=DATE:20250310"),
         "2025-03-10T00:00:00",
         {"2025-03-10T00:00:00 2025-03-11T00:00:00 2 [] A"}},
        {"a timed event without DTEND or DURATION ends at its start",
         Event("UID:a\nSUMMARY:A\nDTSTART:20250310T090000"),
         "2025-03-10T00:00:00",
         {"2025-03-10T09:00:00 2025-03-10T09:00:00 2 [] A"}},
        {"DURATION gives the end when there is no DTEND",
         Event("UID:a\nSUMMARY:A\nDTSTART:20250310T090000\nDURATION:PT1H30M"),
         "2025-03-10T00:00:00",
         {"2025-03-10T09:00:00 2025-03-10T10:30:00 2 [] A"}},
        {"DTEND may be in another zone than DTSTART",
         Event("UID:a\nSUMMARY:A\nDTSTART:20250310T080000Z\nDTEND;TZID=America/"
               "New_York:20250310T050000"),
         "2025-03-10T00:00:00",
         {"2025-03-10T09:00:00 2025-03-10T10:00:00 2 [] A"}},
        {"X-MICROSOFT-CDO-BUSYSTATUS OOF is out of office",
         Event("UID:a\nSUMMARY:A\nDTSTART:20250310T090000\nX-MICROSOFT-CDO-BUSYSTATUS:OOF"),
         "2025-03-10T00:00:00",
         {"2025-03-10T09:00:00 2025-03-10T09:00:00 3 [] A"}},
        {"X-MICROSOFT-CDO-BUSYSTATUS FREE wins over TRANSP:OPAQUE",
         Event("UID:a\nSUMMARY:A\nDTSTART:20250310T090000\nTRANSP:OPAQUE\nX-MICROSOFT-CDO-"
               "BUSYSTATUS:FREE"),
         "2025-03-10T00:00:00",
         {"2025-03-10T09:00:00 2025-03-10T09:00:00 0 [] A"}},
        {"X-MICROSOFT-CDO-BUSYSTATUS BUSY wins over STATUS:TENTATIVE",
         Event("UID:a\nSUMMARY:A\nDTSTART:20250310T090000\nSTATUS:TENTATIVE\nX-MICROSOFT-CDO-"
               "BUSYSTATUS:BUSY"),
         "2025-03-10T00:00:00",
         {"2025-03-10T09:00:00 2025-03-10T09:00:00 2 [] A"}},
        {"TRANSP:TRANSPARENT is free, even when tentative",
         Event("UID:a\nSUMMARY:A\nDTSTART:20250310T090000\nSTATUS:TENTATIVE\nTRANSP:TRANSPARENT"),
         "2025-03-10T00:00:00",
         {"2025-03-10T09:00:00 2025-03-10T09:00:00 0 [] A"}},
        {"STATUS:TENTATIVE is tentative",
         Event("UID:a\nSUMMARY:A\nDTSTART:20250310T090000\nSTATUS:TENTATIVE"),
         "2025-03-10T00:00:00",
         {"2025-03-10T09:00:00 2025-03-10T09:00:00 1 [] A"}},
        {"a busy status word the device does not know falls back to TRANSP",
         Event("UID:a\nSUMMARY:A\nDTSTART:20250310T090000\nTRANSP:TRANSPARENT\n"
               "X-MICROSOFT-CDO-BUSYSTATUS:WORKINGELSEWHERE"),
         "2025-03-10T00:00:00",
         {"2025-03-10T09:00:00 2025-03-10T09:00:00 0 [] A"}},
        {"every CATEGORIES value, over several lines, joined by a comma and a space",
         Event("UID:a\nSUMMARY:A\nDTSTART:20250310T090000\nCATEGORIES:Business,Meeting\nCATEGORIES:"
               "Travel"),
         "2025-03-10T00:00:00",
         {"2025-03-10T09:00:00 2025-03-10T09:00:00 2 [Business, Meeting, Travel] A"}},
        {"a cancelled event is no appointment",
         Event("UID:a\nSUMMARY:A\nDTSTART:20250310T090000\nSTATUS:CANCELLED") +
             Event("UID:b\nSUMMARY:B\nDTSTART:20250310T100000"),
         "2025-03-10T00:00:00",
         {"2025-03-10T10:00:00 2025-03-10T10:00:00 2 [] B"}},
        {"COUNT ends a series",
         Event("UID:a\nSUMMARY:A\nDTSTART:20250303T090000\nDTEND:20250303T100000\nRRULE:FREQ="
               "WEEKLY;COUNT=3"),
         "2025-03-01T00:00:00",
         {"2025-03-03T09:00:00 2025-03-03T10:00:00 2 [] A",
          "2025-03-10T09:00:00 2025-03-10T10:00:00 2 [] A",
          "2025-03-17T09:00:00 2025-03-17T10:00:00 2 [] A"}},
        {"UNTIL ends a series on the days that BYDAY names",
         Event("UID:a\nSUMMARY:A\nDTSTART:20250303T090000\nDTEND:20250303T100000\n"
               "RRULE:FREQ=WEEKLY;BYDAY=MO,WE;UNTIL=20250312T090000"),
         "2025-03-01T00:00:00",
         {"2025-03-03T09:00:00 2025-03-03T10:00:00 2 [] A",
          "2025-03-05T09:00:00 2025-03-05T10:00:00 2 [] A",
          "2025-03-10T09:00:00 2025-03-10T10:00:00 2 [] A",
          "2025-03-12T09:00:00 2025-03-12T10:00:00 2 [] A"}},
        {"a UTC UNTIL of a floating series is the local time it names",
         Event(
             "UID:a\nSUMMARY:A\nDTSTART:20250310T090000\nRRULE:FREQ=DAILY;UNTIL=20250311T080000Z"),
         "2025-03-10T00:00:00",
         {"2025-03-10T09:00:00 2025-03-10T09:00:00 2 [] A",
          "2025-03-11T09:00:00 2025-03-11T09:00:00 2 [] A"}},
        {"a date series ends on UNTIL's own date east of UTC",
         Event("UID:a\nSUMMARY:A\nDTSTART;VALUE=DATE:20080321\nRRULE:FREQ=DAILY;UNTIL="
               "20080323T235959Z"),
         "2008-03-20T00:00:00",
         {"2008-03-21T00:00:00 2008-03-22T00:00:00 2 [] A",
          "2008-03-22T00:00:00 2008-03-23T00:00:00 2 [] A",
          "2008-03-23T00:00:00 2008-03-24T00:00:00 2 [] A"},
         "Asia/Kolkata"},
        {"and in Auckland",
         Event("UID:a\nSUMMARY:A\nDTSTART;VALUE=DATE:20080322\nRRULE:FREQ=DAILY;UNTIL="
               "20080323T235959Z"),
         "2008-03-20T00:00:00",
         {"2008-03-22T00:00:00 2008-03-23T00:00:00 2 [] A",
          "2008-03-23T00:00:00 2008-03-24T00:00:00 2 [] A"},
         "Pacific/Auckland"},
        {"and west of UTC",
         Event("UID:a\nSUMMARY:A\nDTSTART;VALUE=DATE:20080322\nRRULE:FREQ=DAILY;UNTIL="
               "20080323T235959Z"),
         "2008-03-20T00:00:00",
         {"2008-03-22T00:00:00 2008-03-23T00:00:00 2 [] A",
          "2008-03-23T00:00:00 2008-03-24T00:00:00 2 [] A"},
         "America/New_York"},
        {"a zoned series with a UTC UNTIL ends at that moment in its zone",
         Event("UID:a\nSUMMARY:A\nDTSTART;TZID=America/New_York:20250310T090000\n"
               "RRULE:FREQ=DAILY;UNTIL=20250311T130000Z"),
         "2025-03-10T00:00:00",
         {"2025-03-10T14:00:00 2025-03-10T14:00:00 2 [] A",
          "2025-03-11T14:00:00 2025-03-11T14:00:00 2 [] A"}},
        {"EXDATE removes an instance",
         Event("UID:a\nSUMMARY:A\nDTSTART;TZID=Europe/"
               "Berlin:20250310T090000\nRRULE:FREQ=DAILY;COUNT=3\n"
               "EXDATE;TZID=Europe/Berlin:20250311T090000"),
         "2025-03-10T00:00:00",
         {"2025-03-10T09:00:00 2025-03-10T09:00:00 2 [] A",
          "2025-03-12T09:00:00 2025-03-12T09:00:00 2 [] A"}},
        {"an EXDATE given in UTC removes the instance at that moment",
         Event("UID:a\nSUMMARY:A\nDTSTART;TZID=Europe/"
               "Berlin:20250310T090000\nRRULE:FREQ=DAILY;COUNT=3\n"
               "EXDATE:20250311T080000Z"),
         "2025-03-10T00:00:00",
         {"2025-03-10T09:00:00 2025-03-10T09:00:00 2 [] A",
          "2025-03-12T09:00:00 2025-03-12T09:00:00 2 [] A"}},
        {"a RECURRENCE-ID event moves its instance and says what it is now",
         Event("UID:s\nSUMMARY:Weekly\nDTSTART:20250303T090000\nDTEND:20250303T100000\n"
               "RRULE:FREQ=WEEKLY;COUNT=3") +
             Event("UID:s\nSUMMARY:Moved\nRECURRENCE-ID:20250310T090000\nDTSTART:20250311T140000\n"
                   "DTEND:20250311T150000\nCATEGORIES:Travel\nX-MICROSOFT-CDO-BUSYSTATUS:FREE"),
         "2025-03-01T00:00:00",
         {"2025-03-03T09:00:00 2025-03-03T10:00:00 2 [] Weekly",
          "2025-03-11T14:00:00 2025-03-11T15:00:00 0 [Travel] Moved",
          "2025-03-17T09:00:00 2025-03-17T10:00:00 2 [] Weekly"}},
        {"a cancelled RECURRENCE-ID event only removes its instance",
         Event("UID:s\nSUMMARY:Weekly\nDTSTART:20250303T090000\nRRULE:FREQ=WEEKLY;COUNT=3") +
             Event("UID:s\nSUMMARY:Weekly\nRECURRENCE-ID:20250310T090000\nDTSTART:"
                   "20250310T090000\nSTATUS:CANCELLED"),
         "2025-03-01T00:00:00",
         {"2025-03-03T09:00:00 2025-03-03T09:00:00 2 [] Weekly",
          "2025-03-17T09:00:00 2025-03-17T09:00:00 2 [] Weekly"}},
        {"of two events replacing one instance the higher SEQUENCE wins",
         Event("UID:s\nSUMMARY:Weekly\nDTSTART:20250303T090000\nRRULE:FREQ=WEEKLY;COUNT=3") +
             Event("UID:s\nSUMMARY:Newer\nSEQUENCE:2\nRECURRENCE-ID:20250310T090000\nDTSTART:"
                   "20250312T100000") +
             Event("UID:s\nSUMMARY:Older\nSEQUENCE:1\nRECURRENCE-ID:20250310T090000\nDTSTART:"
                   "20250311T100000"),
         "2025-03-01T00:00:00",
         {"2025-03-03T09:00:00 2025-03-03T09:00:00 2 [] Weekly",
          "2025-03-12T10:00:00 2025-03-12T10:00:00 2 [] Newer",
          "2025-03-17T09:00:00 2025-03-17T09:00:00 2 [] Weekly"}},
        {"a RECURRENCE-ID on an all-day series may be a date-time of its own zone",
         Event("UID:s\nSUMMARY:Bin\nDTSTART;VALUE=DATE:20250303\nDTEND;VALUE=DATE:20250304\n"
               "RRULE:FREQ=WEEKLY;COUNT=2") +
             Event("UID:s\nSUMMARY:Bin\nRECURRENCE-ID;TZID=America/New_York:20250310T000000\n"
                   "DTSTART;VALUE=DATE:20250311\nDTEND;VALUE=DATE:20250312"),
         "2025-03-01T00:00:00",
         {"2025-03-03T00:00:00 2025-03-04T00:00:00 2 [] Bin",
          "2025-03-11T00:00:00 2025-03-12T00:00:00 2 [] Bin"}},
        {"RDATE adds instances, a PERIOD one with its own end",
         Event("UID:a\nSUMMARY:A\nDTSTART:20250310T090000\nDTEND:20250310T100000\nRDATE:"
               "20250312T090000\n"
               "RDATE;VALUE=PERIOD:20250314T120000/20250314T160000"),
         "2025-03-10T00:00:00",
         {"2025-03-10T09:00:00 2025-03-10T10:00:00 2 [] A",
          "2025-03-12T09:00:00 2025-03-12T10:00:00 2 [] A",
          "2025-03-14T12:00:00 2025-03-14T16:00:00 2 [] A"}},
        {"DTSTART is an occurrence even when the rule would not give it",
         Event("UID:a\nSUMMARY:A\nDTSTART:20250310T090000\nRRULE:FREQ=WEEKLY;BYDAY=TU;COUNT=2"),
         "2025-03-10T00:00:00",
         {"2025-03-10T09:00:00 2025-03-10T09:00:00 2 [] A",
          "2025-03-11T09:00:00 2025-03-11T09:00:00 2 [] A",
          "2025-03-18T09:00:00 2025-03-18T09:00:00 2 [] A"}},
        {"a zoned series keeps its wall clock over the change to summer time",
         Event("UID:a\nSUMMARY:A\nDTSTART;TZID=Europe/Berlin:20250328T090000\n"
               "DTEND;TZID=Europe/Berlin:20250328T100000\nRRULE:FREQ=DAILY;COUNT=4"),
         "2025-03-28T00:00:00",
         {"2025-03-28T09:00:00 2025-03-28T10:00:00 2 [] A",
          "2025-03-29T09:00:00 2025-03-29T10:00:00 2 [] A",
          "2025-03-30T09:00:00 2025-03-30T10:00:00 2 [] A",
          "2025-03-31T09:00:00 2025-03-31T10:00:00 2 [] A"}},
        {"a UTC series moves on the local clock at the change to summer time",
         Event("UID:a\nSUMMARY:A\nDTSTART:20250329T080000Z\nDTEND:20250329T090000Z\nRRULE:FREQ="
               "DAILY;COUNT=3"),
         "2025-03-29T00:00:00",
         {"2025-03-29T09:00:00 2025-03-29T10:00:00 2 [] A",
          "2025-03-30T10:00:00 2025-03-30T11:00:00 2 [] A",
          "2025-03-31T10:00:00 2025-03-31T11:00:00 2 [] A"}},
        {"what began before the day and still runs is given, what ended before it is not",
         Event("UID:a\nSUMMARY:Ended\nDTSTART:20250309T080000\nDTEND:20250309T230000") +
             Event("UID:b\nSUMMARY:Conference\nDTSTART:20250309T090000\nDTEND:20250311T170000") +
             Event("UID:c\nSUMMARY:Week "
                   "off\nDTSTART;VALUE=DATE:20250303\nDTEND;VALUE=DATE:20250315") +
             Event("UID:d\nSUMMARY:Later\nDTSTART:20250310T090000"),
         "2025-03-10T12:00:00",
         {"2025-03-03T00:00:00 2025-03-15T00:00:00 2 [] Week off",
          "2025-03-09T09:00:00 2025-03-11T17:00:00 2 [] Conference",
          "2025-03-10T09:00:00 2025-03-10T09:00:00 2 [] Later"}},
        {"equal starts come shorter first, then in the order of the file",
         Event("UID:a\nSUMMARY:Long\nDTSTART:20250310T090000\nDTEND:20250310T110000") +
             Event("UID:b\nSUMMARY:First\nDTSTART:20250310T090000\nDTEND:20250310T100000") +
             Event("UID:c\nSUMMARY:Second\nDTSTART:20250310T090000\nDTEND:20250310T100000"),
         "2025-03-10T00:00:00",
         {"2025-03-10T09:00:00 2025-03-10T10:00:00 2 [] First",
          "2025-03-10T09:00:00 2025-03-10T10:00:00 2 [] Second",
          "2025-03-10T09:00:00 2025-03-10T11:00:00 2 [] Long"}},
        {"the walk ends ten years after its day",
         Event("UID:a\nSUMMARY:Nine\nDTSTART:20250310T090000\nRRULE:FREQ=YEARLY;INTERVAL=9") +
             Event("UID:b\nSUMMARY:Eleven\nDTSTART:20250310T090000\nRRULE:FREQ=YEARLY;INTERVAL=11"),
         "2025-03-11T00:00:00",
         {"2034-03-10T09:00:00 2034-03-10T09:00:00 2 [] Nine"}},
    };
    // The rows run in one test on one device, each replacing the calendar that the row before it
    // wrote.
    for (const OccurrenceCase& c : cases) {
        SCOPED_TRACE(c.rule);
        // It must stand before the question, because both the day in `from` and the local times in
        // the answer are read in this zone. It lives for one round of the loop.
        HostZone zone(c.zone);
        WriteDeviceCalendar(IcsCalendar(c.body));
        // The default limit of 10 lies well above the longest expected list, which has four
        // entries, so surplus occurrences show up here and are not cut off.
        EXPECT_EQ(Occurrences(c.from), c.expected);
    }
}

// One event in a first VCALENDAR, one between the two calendars and one in the second: reading
// must neither stop at the first END:VCALENDAR nor drop what stands outside.
TEST_F(CalendarTest, ReadsEveryCalendarOfTheFileAndEventsOutsideOne) {
    // The text is spelled out in full, since IcsCalendar would wrap it in a single calendar and
    // the loose event would no longer be loose.
    WriteDeviceCalendar(
        mxbtest::CrLf("BEGIN:VCALENDAR\nBEGIN:VEVENT\nUID:a\nSUMMARY:First\nDTSTART:"
                      "20250310T090000\nEND:VEVENT\nEND:VCALENDAR\n"
                      "BEGIN:VEVENT\nUID:b\nSUMMARY:Loose\nDTSTART:20250310T100000\nEND:VEVENT\n"
                      "BEGIN:VCALENDAR\nBEGIN:VEVENT\nUID:c\nSUMMARY:Third\nDTSTART:"
                      "20250310T110000\nEND:VEVENT\nEND:VCALENDAR\n"));
    // The three starts are an hour apart, so the order of the answer is fixed whichever part of
    // the file an event came from.
    EXPECT_EQ(Occurrences("2025-03-10T00:00:00"),
              (std::vector<std::string>{"2025-03-10T09:00:00 2025-03-10T09:00:00 2 [] First",
                                        "2025-03-10T10:00:00 2025-03-10T10:00:00 2 [] Loose",
                                        "2025-03-10T11:00:00 2025-03-10T11:00:00 2 [] Third"}));
}

// A walk that starts late gives what a walk from the series' start gives from that day on:
// libical's iterators are set forward, and rules that step by the hour or less are moved on by
// whole steps.
TEST_F(CalendarTest, AWalkFromAnyDayAgreesWithOneFromTheStart) {
    // A rule with its start, and two days to walk from: one before the series begins and one deep
    // inside it.
    struct Case {
        // The value of the RRULE, also used as the trace of the case.
        const char* rule;
        const char* start;  // DTSTART line
        const char* first;  // a day before DTSTART
        // Far enough in that many instances lie before it, yet before a counted series runs out.
        // DAILY;INTERVAL=3;COUNT=700 from 2019-03-12 has its last instance 2097 days on, on
        // 2024-12-07, so June 2024 still sees its count at work.
        const char* later;
    };
    // The rules differ in how a late walk can be set forward: steps over an interval, weeks that
    // start on another day, days counted from the end of a month, week numbers, and steps finer
    // than a day. An interval must keep its phase: every third year from 2019 gives 2025 and 2028,
    // not 2024 and 2027.
    const Case cases[] = {
        {"FREQ=DAILY;INTERVAL=3", "DTSTART;TZID=Europe/Berlin:20190312T093000",
         "2019-03-01T00:00:00", "2024-06-05T00:00:00"},
        {"FREQ=WEEKLY;INTERVAL=2;BYDAY=TH", "DTSTART;TZID=Europe/Berlin:20190312T093000",
         "2019-03-01T00:00:00", "2024-06-05T00:00:00"},
        {"FREQ=WEEKLY;INTERVAL=3;BYDAY=MO,WE,FR;WKST=SU",
         "DTSTART;TZID=Europe/Berlin:20190312T093000", "2019-03-01T00:00:00",
         "2024-06-05T00:00:00"},
        {"FREQ=WEEKLY;BYDAY=SA", "DTSTART;VALUE=DATE:20190316", "2019-03-01T00:00:00",
         "2024-06-05T00:00:00"},
        {"FREQ=MONTHLY;BYDAY=1TU", "DTSTART:20190312T093000", "2019-03-01T00:00:00",
         "2024-06-05T00:00:00"},
        {"FREQ=MONTHLY;INTERVAL=5;BYMONTHDAY=15", "DTSTART:20190312T093000", "2019-03-01T00:00:00",
         "2024-06-05T00:00:00"},
        {"FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1", "DTSTART:20190312T093000",
         "2019-03-01T00:00:00", "2024-06-05T00:00:00"},
        {"FREQ=YEARLY;INTERVAL=3", "DTSTART:20190312T093000", "2019-03-01T00:00:00",
         "2024-06-05T00:00:00"},
        {"FREQ=YEARLY;BYWEEKNO=20;BYDAY=MO", "DTSTART:20190312T093000", "2019-03-01T00:00:00",
         "2024-06-05T00:00:00"},
        {"FREQ=HOURLY;INTERVAL=5", "DTSTART:20240301T093000", "2024-02-01T00:00:00",
         "2024-06-05T00:00:00"},
        {"FREQ=MINUTELY;INTERVAL=97", "DTSTART:20240520T093000", "2024-05-01T00:00:00",
         "2024-06-05T00:00:00"},
        // Counted rules are set forward too, their count taken down by what was passed over.
        {"FREQ=MINUTELY;INTERVAL=97;COUNT=100000", "DTSTART:20240520T093000", "2024-05-01T00:00:00",
         "2024-06-05T00:00:00"},
        {"FREQ=DAILY;INTERVAL=3;COUNT=700", "DTSTART;TZID=Europe/Berlin:20190312T093000",
         "2019-03-01T00:00:00", "2024-06-05T00:00:00"},
        {"FREQ=WEEKLY;INTERVAL=2;COUNT=200", "DTSTART:20190312T093000", "2019-03-01T00:00:00",
         "2024-06-05T00:00:00"},
        {"FREQ=MONTHLY;COUNT=80", "DTSTART:20190312T093000", "2019-03-01T00:00:00",
         "2024-06-05T00:00:00"},
        {"FREQ=MONTHLY;COUNT=80", "DTSTART:20190331T093000", "2019-03-01T00:00:00",
         "2024-06-05T00:00:00"},  // months without a 31st do not count: walked, not skipped
        {"FREQ=YEARLY;COUNT=12", "DTSTART;VALUE=DATE:20190312", "2019-03-01T00:00:00",
         "2024-02-05T00:00:00"},
        {"FREQ=WEEKLY;BYDAY=MO,WE;COUNT=700", "DTSTART:20190312T093000", "2019-03-01T00:00:00",
         "2024-06-05T00:00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        // DURATION lets every rule share one way of giving a length, with no DTEND to work out for
        // each start. The hour also makes the end differ from the start for the timed events, and
        // it is the end that decides what a walk gives.
        WriteDeviceCalendar(IcsCalendar(Event(std::string("UID:a\nSUMMARY:A\n") + c.start +
                                              "\nDURATION:PT1H\nRRULE:" + c.rule)));
        // Both walks below come from this one opened calendar, so they differ only in the day they
        // start from.
        auto calendar = platform::Calendar::Open();
        ASSERT_TRUE(calendar.ok());
        // These are FILETIME counts of 100 ns, of which a day has 864000000000. Ten years are
        // taken as 3650 days, a little less than ten calendar years because of the leap days, so
        // `end` stays within the reach of the earlier walk: from 2019-03-01 it is 2029-02-26.
        std::uint64_t first = LocalFileTime(c.first), later = LocalFileTime(c.later);
        // Both walks reach this far.
        std::uint64_t end =
            first + std::uint64_t{platform::kCalendarHorizonYears} * 365 * 864000000000;
        // Up to five occurrences from each walk are enough to show a wrong phase, a wrong count or
        // a lost first instance.
        std::vector<std::string> fromStart, fromLater;
        platform::CalendarOccurrence o;
        auto full = calendar->OccurrencesEndingFrom(first);
        // This walk passes through everything from the start of the series and keeps what ends at
        // or after `later`, the same condition by which the late walk begins. An occurrence at or
        // past `end` stops the loop, so it ends for rules without a COUNT as well.
        while (fromStart.size() < 5 && full.Next(o) && o.start < end)
            if (o.end >= later)
                fromStart.push_back(Describe(o));
        // It starts at `later` directly, so the first occurrence it gives must already be the one
        // that the long walk kept first.
        auto late = calendar->OccurrencesEndingFrom(later);
        // The late walk can see years that the other cannot, so it is cut at the same `end`. For
        // YEARLY;INTERVAL=3 it would otherwise go on to 2031, where the walk from 2019 has nothing
        // to compare.
        while (fromLater.size() < 5 && late.Next(o) && o.start < end)
            fromLater.push_back(Describe(o));
        // Two empty lists would be equal too, so the case must have something to compare. Two is
        // as much as YEARLY;INTERVAL=3 can give: 2025 and 2028.
        EXPECT_GE(fromLater.size(), 2u);
        EXPECT_EQ(fromLater, fromStart);
    }
}

// Nothing here is an error to the caller: Occurrences expects Open to succeed for each text, and
// the answer is simply empty.
TEST_F(CalendarTest, AFileThatIsNotACalendarIsAnEmptyOne) {
    // The fixed seed makes the noise the same on every run, so a failure can be repeated.
    std::mt19937 random(20250310);
    // The length is given outright, so zero bytes in the noise are part of the text and do not end
    // it.
    std::string noise(50 * 1024, '\0');
    for (char& c : noise)
        c = static_cast<char>(random());
    struct Case {
        const char* why;
        std::string text;
        // False only for the first case, which tells a missing file apart from an empty one.
        bool write;
    };
    // The last two cases are well-formed calendars around an event without a usable start. Such an
    // event gives no occurrence, not one at some default time.
    const Case cases[] = {
        {"there is no file", "", false},
        {"the file is empty", "", true},
        {"blank lines only", "\r\n\r\n   \r\n", true},
        {"text that is not iCalendar", "Dear diary,\nnothing happened on 20250310T090000.\n", true},
        {"50 KB of random bytes", noise, true},
        {"a calendar that ends before its first event does", "BEGIN:VCALENDAR\r\nBEGIN:VEV", true},
        {"an event without a DTSTART",
         IcsCalendar("BEGIN:VEVENT\nUID:a\nSUMMARY:A\nDTEND:20250310T100000\nEND:VEVENT\n"), true},
        {"a DTSTART that is no date",
         IcsCalendar("BEGIN:VEVENT\nUID:a\nSUMMARY:A\nDTSTART:2025-03-10 09:00\nEND:VEVENT\n"),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Without this the first case would depend on nothing having been written before it, and a
        // case that does not write would read its predecessor's file. Removing a file that is not
        // there is no error for std::filesystem.
        std::filesystem::remove(device_.Folder() / "calendar.ics");
        if (c.write)
            WriteDeviceCalendar(c.text);
        // The day asked for is the one that the texts mention, so a start wrongly picked out of
        // them, such as the one in the diary line, would appear here.
        EXPECT_EQ(Occurrences("2025-03-10T00:00:00"), std::vector<std::string>{});
    }
}

// The counterpart of the test before: each text is damaged, but one event can still be made out,
// and it must come through with its right start and summary.
TEST_F(CalendarTest, WhatAFileCutOffOrLitteredStillHoldsIsRead) {
    struct Case {
        const char* why;
        std::string text;
    };
    // The 2024 starts are traps. If the DTSTART of the unknown component or of the alarm were
    // taken for the event's own, the event would end before the day asked for and the answer would
    // be empty. The text with bare CRs goes to the file as it stands, since a helper that sets
    // line ends would defeat its purpose.
    const Case cases[] = {
        {"the file ends inside the event",
         mxbtest::CrLf(
             "BEGIN:VCALENDAR\nBEGIN:VEVENT\nUID:a\nSUMMARY:A\nDTSTART:20250310T090000\n")},
        {"stray END lines and an unknown component come first",
         mxbtest::CrLf(
             "END:VEVENT\nEND:VCALENDAR\nBEGIN:X-THING\nDTSTART:20240101T000000\nEND:X-THING\n") +
             IcsCalendar("BEGIN:VEVENT\nUID:a\nSUMMARY:A\nDTSTART:20250310T090000\nEND:VEVENT\n")},
        {"an alarm inside the event has a start of its own",
         IcsCalendar("BEGIN:VEVENT\nUID:a\nSUMMARY:A\nBEGIN:VALARM\nDTSTART:"
                     "20240101T000000\nTRIGGER:-PT5M\n"
                     "END:VALARM\nDTSTART:20250310T090000\nEND:VEVENT\n")},
        {"bare lines of an unfolded description",
         IcsCalendar("BEGIN:VEVENT\nUID:a\nDESCRIPTION:Dear team,\n\nSee you: Monday\nSUMMARY:A\n"
                     "DTSTART:20250310T090000\nEND:VEVENT\n")},
        {"lines end in a bare CR",
         "BEGIN:VCALENDAR\rBEGIN:VEVENT\rUID:a\rSUMMARY:A\rDTSTART:20250310T090000\rEND:"
         "VEVENT\rEND:VCALENDAR\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        WriteDeviceCalendar(c.text);
        // One expected answer serves all the cases, because each text carries the same event A at
        // 09:00.
        EXPECT_EQ(Occurrences("2025-03-10T00:00:00"),
                  std::vector<std::string>{"2025-03-10T09:00:00 2025-03-10T09:00:00 2 [] A"});
    }
}

// What cannot be read is skipped, and only that: a component keeps what its own lines hold, a
// broken END ends at the next component, and each skipped part is noted with its lines.
TEST_F(CalendarTest, WhatCannotBeReadIsSkippedAndSaid) {
    // Here both sides are checked: what is still read, and what the reader says it left out.
    struct Case {
        const char* why;
        std::string text;
        std::vector<std::string> occurrences;
        // The exact texts of DescribeSkip. In these cases they come in the order of the first line
        // they name, so a part that encloses another is named before it.
        std::vector<std::string> skipped;
    };
    const std::string before =
        "BEGIN:VEVENT\nUID:a\nSUMMARY:A\nDTSTART:20250310T090000\nEND:VEVENT\n";
    // A sound event behind the damage. Its occurrence shows that reading got back on its feet
    // after the broken part.
    const std::string after =
        "BEGIN:VEVENT\nUID:c\nSUMMARY:C\nDTSTART:20250312T090000\nEND:VEVENT\n";
    const std::string occA = "2025-03-10T09:00:00 2025-03-10T09:00:00 2 [] A";
    const std::string occB = "2025-03-11T09:00:00 2025-03-11T09:00:00 2 [] B";
    const std::string occC = "2025-03-12T09:00:00 2025-03-12T09:00:00 2 [] C";
    const Case cases[] = {
        {"a property name folded across an empty line: that event has no start",
         IcsCalendar(before +
                     "BEGIN:VEVENT\nUID:b\nSUMMARY:B\nDTST\n\n ART:20250311T090000\nEND:VEVENT\n" +
                     after),
         {occA, occC},
         {"lines 9-15: the VEVENT \"B\" has no start (DTSTART) that can be read",
          "line 12: not an iCalendar content line"}},
        {"the END of an alarm folded across an empty line: the alarm does not swallow the rest",
         IcsCalendar(before +
                     "BEGIN:VEVENT\nUID:b\nSUMMARY:B\nBEGIN:VALARM\nTRIGGER:-PT5M\nEND:VAL\n\n "
                     "ARM\nDTSTART:20250311T090000\nEND:VEVENT\n" +
                     after),
         {occA, occC},
         {"lines 9-18: the VEVENT \"B\" has no start (DTSTART) that can be read",
          "lines 14-16: not iCalendar content lines"}},
        {"the END of an event folded: it ends where the next one begins",
         IcsCalendar(before +
                     "BEGIN:VEVENT\nUID:b\nSUMMARY:B\nDTSTART:20250311T090000\nEN\n\n D:VEVENT\n" +
                     after),
         {occA, occB, occC},
         {"line 13: not an iCalendar content line"}},
        {"a VTIMEZONE without offsets: its events are floating, the rest as usual",
         IcsCalendar("BEGIN:VTIMEZONE\nTZID:Nowhere\nBEGIN:STANDARD\nDTSTART:19700101T000000\n"
                     "END:STANDARD\nEND:VTIMEZONE\n" +
                     before +
                     "BEGIN:VEVENT\nUID:b\nSUMMARY:B\nDTSTART;TZID=Nowhere:20250311T090000\n"
                     "END:VEVENT\n"),
         {occA, occB},
         {"lines 4-9: the VTIMEZONE Nowhere has no STANDARD or DAYLIGHT part with a start and "
          "offsets"}},
        {"a BEGIN or END without a component's name opens and closes nothing",
         IcsCalendar(before + "BEGIN\nBEGIN:\nEND\n" + after),
         {occA, occC},
         {"lines 9-11: not iCalendar content lines"}},
        {"nor inside a zone, which is skipped for want of a TZID",
         IcsCalendar("BEGIN:VTIMEZONE\nBEGIN\nEND:VTIMEZONE\n" + before),
         {occA},
         {"lines 4-6: a VTIMEZONE without a TZID", "line 5: not an iCalendar content line"}},
        {"a start that is no date",
         IcsCalendar(before +
                     "BEGIN:VEVENT\nUID:b\nSUMMARY:B\nDTSTART:2025-03-11 09:00\nEND:VEVENT\n" +
                     after),
         {occA, occC},
         {"lines 9-13: the VEVENT \"B\": Can't parse as DATE-TIME value in DTSTART property. "
          "Removing entire property: 2025-03-11 09:00",
          "lines 9-13: the VEVENT \"B\" has no start (DTSTART) that can be read"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        WriteDeviceCalendar(c.text);
        // This shows that skipping stays local: in each case the events before and after the
        // damage keep their times.
        EXPECT_EQ(Occurrences("2025-03-10T00:00:00"), c.occurrences);
        std::vector<std::string> skipped;
        for (const platform::CalendarSkip& skip : platform::Calendar::Open()->Skipped())
            skipped.push_back(platform::DescribeSkip(skip));
        // The lists are compared whole, so a part reported twice fails, and so does a complaint
        // about a sound line.
        EXPECT_EQ(skipped, c.skipped);
    }
}

// Zones whose rules would give an onset every minute, second or hour since 1970, one after
// another or many at once: each question still ends, the zone keeps the last offset it reached,
// and the rest of the calendar is read as it says.
TEST_F(CalendarTest, NoZoneMakesAQuestionRunWithoutEnd) {
    // Builds a zone with a single STANDARD part that goes from +01:00 to +02:00 at its first onset
    // in 1970. Later onsets set the same +02:00 again, so the right offset does not depend on how
    // many of them are worked out.
    auto zone = [](const std::string& id, const std::string& rule) {
        return "BEGIN:VTIMEZONE\nTZID:" + id +
               "\nBEGIN:STANDARD\nDTSTART:19700101T000000\nRRULE:" + rule +
               "\nTZOFFSETFROM:+0100\nTZOFFSETTO:+0200\nEND:STANDARD\nEND:VTIMEZONE\n";
    };
    // Some rules give onsets without pause, one never gives any because February has no 30th, and
    // the yearly one gives 12 x 24 x 6 = 1728 in each year. The count of the last is too large to
    // be walked to its end.
    const char* const rules[] = {
        "FREQ=MINUTELY",
        "FREQ=SECONDLY",
        "FREQ=HOURLY;BYMONTH=2;BYMONTHDAY=30",
        ("FREQ=YEARLY;BYMONTH=1,2,3,4,5,6,7,8,9,10,11,12;BYHOUR=0,1,2,3,4,5,6,7,8,9,10,11,12,13,"
         "14,15,16,17,18,19,20,21,22,23;BYMINUTE=0,10,20,30,40,50"),
        "FREQ=DAILY;COUNT=2000000000",
    };
    // An event in a zone that has nothing to do with the dense ones. It shows that a bound on
    // their work does not cost other events their times.
    const std::string sane =
        Event("UID:s\nSUMMARY:Sane\nDTSTART;TZID=America/New_York:20250310T090000");
    for (const char* rule : rules) {
        SCOPED_TRACE(rule);
        WriteDeviceCalendar(IcsCalendar(
            zone("X", rule) + Event("UID:a\nSUMMARY:A\nDTSTART;TZID=X:20250310T090000") + sane));
        // At +02:00, 09:00 in zone X is 07:00Z, which is 08:00 in Berlin. With the offset from
        // before the first onset, +01:00, it would come out as 09:00.
        EXPECT_EQ(Occurrences("2025-03-10T00:00:00"),
                  (std::vector<std::string>{"2025-03-10T08:00:00 2025-03-10T08:00:00 2 [] A",
                                            "2025-03-10T14:00:00 2025-03-10T14:00:00 2 [] Sane"}));
    }
    // Many such zones share one bound.
    std::string many;
    // Each zone gets a name and an event of its own, so that all 200 are asked for and not merely
    // listed in the file.
    for (int i = 0; i < 200; ++i)
        many += zone("Z" + std::to_string(i), "FREQ=MINUTELY") +
                Event("UID:" + std::to_string(i) + "\nSUMMARY:M\nDTSTART;TZID=Z" +
                      std::to_string(i) + ":20250310T090000");
    WriteDeviceCalendar(IcsCalendar(many + sane));
    // The limit is above the 201 events of the file, so that the size check below also notices
    // surplus ones.
    std::vector<std::string> found = Occurrences("2025-03-10T00:00:00", 300);
    // An ASSERT, since back() on an empty list is undefined.
    ASSERT_EQ(found.size(), 201u);
    // The New York event starts at 14:00, later than the others, so it comes last. The times of
    // the 200 events are not compared here, only their number.
    EXPECT_EQ(found.back(), "2025-03-10T14:00:00 2025-03-10T14:00:00 2 [] Sane");
}

// A file's own zone counts for every year it defines, also before 1970: a New York zone of
// those years (daylight time from the last Sunday of April to the last Sunday of October).
TEST_F(CalendarTest, AFilesOwnZoneHoldsBefore1970) {
    // With UTC as the local zone the answers show the file's offsets directly: noon at -04:00
    // reads 16:00, noon at -05:00 reads 17:00.
    HostZone utc("UTC");
    // The two 1969 events lie on either side of Sunday 27 April, the last of that month. They show
    // that the yearly rules are followed after the first onsets of 1967, and on the right day.
    WriteDeviceCalendar(IcsCalendar(
        "BEGIN:VTIMEZONE\nTZID:Old New York\n"
        "BEGIN:DAYLIGHT\nDTSTART:19670430T020000\nRRULE:FREQ=YEARLY;BYMONTH=4;BYDAY=-1SU\n"
        "TZOFFSETFROM:-0500\nTZOFFSETTO:-0400\nEND:DAYLIGHT\n"
        "BEGIN:STANDARD\nDTSTART:19671029T020000\nRRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\n"
        "TZOFFSETFROM:-0400\nTZOFFSETTO:-0500\nEND:STANDARD\nEND:VTIMEZONE\n" +
        Event("UID:a\nSUMMARY:Summer 67\nDTSTART;TZID=Old New York:19670701T120000") +
        Event("UID:b\nSUMMARY:Winter 68\nDTSTART;TZID=Old New York:19680115T120000") +
        Event("UID:c\nSUMMARY:Summer 68\nDTSTART;TZID=Old New York:19680701T120000") +
        Event("UID:d\nSUMMARY:Before the change 69\nDTSTART;TZID=Old New York:19690426T120000") +
        Event("UID:e\nSUMMARY:After the change 69\nDTSTART;TZID=Old New York:19690428T120000")));
    // The events span less than three years from this day, well within one walk.
    EXPECT_EQ(Occurrences("1967-01-01T00:00:00"),
              (std::vector<std::string>{
                  "1967-07-01T16:00:00 1967-07-01T16:00:00 2 [] Summer 67",
                  "1968-01-15T17:00:00 1968-01-15T17:00:00 2 [] Winter 68",
                  "1968-07-01T16:00:00 1968-07-01T16:00:00 2 [] Summer 68",
                  "1969-04-26T17:00:00 1969-04-26T17:00:00 2 [] Before the change 69",
                  "1969-04-28T16:00:00 1969-04-28T16:00:00 2 [] After the change 69"}));
}

// Besides its wall-clock times, an occurrence says the moments it begins and ends: the same
// local time of a night the clocks go back names two moments, and a day whose midnight the
// clocks skip begins when they jump. Lengths count the wall clock, as they always have here: a
// floating half hour from 02:30 on the night the clocks go back ends at 03:00, an hour and a
// half later, and a floating hour from a skipped 02:30 ends at 03:30, the moment it began.
TEST_F(CalendarTest, OccurrencesSayTheMomentsTheyHappen) {
    // The local start stands beside the UTC start and end, so that a local time that occurs twice,
    // or not at all, can be told apart by its moment.
    struct Case {
        const char* why;
        const char* zone;
        std::string body;
        // Handed to the walk uncut. Cairo's 02:00 lies after the appointment has begun, and it
        // must still be given because it has not ended.
        const char* from;
        std::vector<std::string> expected;  // local start, UTC start, UTC end
    };
    // Takes a FILETIME that is already UTC. FileTimeToSystemTime splits it into fields without
    // applying a zone, so the text shows the UTC moment, and the Z marks it apart from the local
    // start next to it.
    auto utc = [](std::uint64_t fileTime) {
        SYSTEMTIME time{};
        FILETIME ft = platform::MakeFileTime(fileTime);
        FileTimeToSystemTime(&ft, &time);
        return platform::FormatLocalTime(time) + "Z";
    };
    // Cairo goes from +02:00 to +03:00 at midnight, so the day begins at 22:00Z and ends at
    // 21:00Z, 23 hours later. Lord Howe goes from +10:30 to +11:00 at 02:00: 01:30 is 15:00Z and
    // 03:00 is 16:00Z, one hour for an hour and a half on the clock. In Berlin the three events
    // share the local start 02:30, and C, which begins at 00:30Z, comes after B, which begins at
    // 01:30Z: the walk is not sorted by UTC moments.
    const Case cases[] = {
        {"02:30 twice on the night Berlin goes back to winter time",
         "Europe/Berlin",
         Event("UID:a\nSUMMARY:A\nDTSTART:20271031T003000Z\nDURATION:PT30M") +
             Event("UID:b\nSUMMARY:B\nDTSTART:20271031T013000Z\nDURATION:PT30M") +
             Event("UID:c\nSUMMARY:C\nDTSTART:20271031T023000\nDURATION:PT30M"),
         "2027-10-31T00:00:00",
         {"2027-10-31T02:30:00 2027-10-31T00:30:00Z 2027-10-31T01:00:00Z",
          "2027-10-31T02:30:00 2027-10-31T01:30:00Z 2027-10-31T02:00:00Z",
          "2027-10-31T02:30:00 2027-10-31T00:30:00Z 2027-10-31T02:00:00Z"}},
        {"a floating time that the clocks skip is read with the offset from before",
         "Europe/Berlin",
         Event("UID:a\nSUMMARY:A\nDTSTART:20270328T023000\nDURATION:PT1H"),
         "2027-03-28T00:00:00",
         {"2027-03-28T02:30:00 2027-03-28T01:30:00Z 2027-03-28T01:30:00Z"}},
        {"an all-day appointment on a day whose midnight Cairo skips begins at 01:00",
         "Africa/Cairo",
         Event("UID:a\nSUMMARY:A\nDTSTART;VALUE=DATE:20240426\nDTEND;VALUE=DATE:20240427"),
         "2024-04-26T02:00:00",
         {"2024-04-26T00:00:00 2024-04-25T22:00:00Z 2024-04-26T21:00:00Z"}},
        {"Lord Howe goes forward by half an hour",
         "Australia/Lord_Howe",
         Event("UID:a\nSUMMARY:A\nDTSTART;TZID=Australia/Lord_Howe:20251005T013000\n"
               "DTEND;TZID=Australia/Lord_Howe:20251005T030000"),
         "2025-10-05T00:00:00",
         {"2025-10-05T01:30:00 2025-10-04T15:00:00Z 2025-10-04T16:00:00Z"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Set before the walk is asked for, since floating times and all-day dates get their
        // moments from the local zone.
        HostZone zone(c.zone);
        WriteDeviceCalendar(IcsCalendar(c.body));
        auto calendar = platform::Calendar::Open();
        ASSERT_TRUE(calendar.ok());
        auto walk = calendar->OccurrencesEndingFrom(LocalFileTime(c.from));
        std::vector<std::string> found;
        platform::CalendarOccurrence o;
        // The limit only keeps a wrong result from running on; the longest expected list has three
        // entries.
        while (found.size() < 10 && walk.Next(o))
            found.push_back(LocalText(o.start) + " " + utc(o.startUtc) + " " + utc(o.endUtc));
        EXPECT_EQ(found, c.expected);
    }
}

// Rules that never give an instance, or give one only in years, or one every second: each
// question still ends, with the start the event gives.
TEST_F(CalendarTest, NoRuleMakesAQuestionRunWithoutEnd) {
    // Two kinds of danger are mixed here: rules for which a search for the next instance would go
    // on for ever, and rules that have so many instances that they cannot all be listed. Rules
    // that make no sense must not take the event away either.
    const char* const rules[] = {
        "FREQ=MONTHLY;BYMONTHDAY=31;BYMONTH=4",        // April has no 31st
        "FREQ=YEARLY;BYMONTHDAY=30;BYMONTH=2",         // nor February a 30th
        "FREQ=YEARLY;BYMONTHDAY=31",                   // a yearly rule stays in its start's month
        "FREQ=HOURLY;BYMONTH=2;BYMONTHDAY=30",         // hourly, on a day that never comes
        "FREQ=MINUTELY;BYMONTH=2;BYMONTHDAY=29",       // every minute of a day years apart
        "FREQ=DAILY;COUNT=5;BYMONTH=2;BYMONTHDAY=30",  // counted, on a day that never comes
        "FREQ=SECONDLY",                               // an instance every second
        "FREQ=DAILY;COUNT=2000000000",                 // a count no calendar reaches
        "FREQ=DAILY;INTERVAL=0",                       // no step
        "FREQ=YEARLY;BYSETPOS=400;BYDAY=MO",           // a position no year has
        "FREQ=FORTNIGHTLY;BYDAY=XX",                   // no rule at all
    };
    for (const char* rule : rules) {
        SCOPED_TRACE(rule);
        // The start, 10 March 2025, is not an instance of several of these rules. It is expected
        // all the same, as the start is an occurrence whatever the rule gives.
        WriteDeviceCalendar(IcsCalendar(
            Event(std::string("UID:a\nSUMMARY:A\nDTSTART:20250310T090000\nRRULE:") + rule)));
        auto calendar = platform::Calendar::Open();
        ASSERT_TRUE(calendar.ok());
        auto walk = calendar->OccurrencesEndingFrom(LocalFileTime("2025-03-10T00:00:00"));
        platform::CalendarOccurrence o;
        // An ASSERT, because without an occurrence `o` would hold nothing worth comparing on the
        // next line.
        ASSERT_TRUE(walk.Next(o));
        EXPECT_EQ(LocalText(o.start), "2025-03-10T09:00:00");
        // Goes on until the walk ends or 100000 more have come. FREQ=SECONDLY has 86400 in a day,
        // so without the limit the test itself would run very long. Nothing is compared: what
        // counts is that each call to Next comes back.
        for (int i = 0; i < 100000 && walk.Next(o);)
            ++i;
    }
}

// The file is changed behind the device's back, first so that its size and times give nothing
// away, then so that they do. The summary tells whether an answer came from the copy or from the
// file.
TEST_F(CalendarTest, KeepsItsParsedCopyWhileTheFileStaysTheSame) {
    const std::string before = IcsCalendar(Event("UID:a\nSUMMARY:Before\nDTSTART:20250310T090000"));
    std::string after = before;
    // Both words have six characters, so the file keeps its size. A word of another length would
    // give the change away and the test would no longer show what it means to.
    after.replace(after.find("Before"), 6, "After!");
    const auto file = device_.Folder() / "calendar.ics";
    mxbtest::WriteHostFile(file, before);
    struct stat st;
    // Taken before the content is replaced, as these are the times to be put back afterwards.
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    // This first question makes the device parse the file, so that there is a copy to answer from
    // later.
    ASSERT_EQ(Occurrences("2025-03-10T00:00:00").at(0),
              "2025-03-10T09:00:00 2025-03-10T09:00:00 2 [] Before");

    // Same inode, size and modification time: the question is answered from the copy.
    mxbtest::WriteHostFile(file, after);
    // Rewriting the file moved its modification time, so the old one is put back to the
    // nanosecond. The inode's change time cannot be set this way and does move, so the copy must
    // not depend on it.
    timespec times[2] = {st.st_atim, st.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    // The old summary is the right answer here, although the file already says "After!".
    EXPECT_EQ(Occurrences("2025-03-10T00:00:00").at(0),
              "2025-03-10T09:00:00 2025-03-10T09:00:00 2 [] Before");

    // Any of them changed: the file is read again.
    timespec touched[2] = {st.st_atim, {st.st_mtim.tv_sec + 1, st.st_mtim.tv_nsec}};
    ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), touched, 0), 0);
    EXPECT_EQ(Occurrences("2025-03-10T00:00:00").at(0),
              "2025-03-10T09:00:00 2025-03-10T09:00:00 2 [] After!");
}

// Walks from the same day share what the first found; walks that go on, side by side or past
// what is shared, still give each occurrence in its place.
TEST_F(CalendarTest, WalksFromTheSameDayAgreeHoweverFarEachGoes) {
    // Two series without an end, interleaved at about 25 occurrences a day, so that 2500 of them
    // reach some 100 days on. The daily event starts at 09:15, between two hourly ones, so a
    // mistake in merging the series shows in the order.
    WriteDeviceCalendar(IcsCalendar(
        Event("UID:a\nSUMMARY:Hourly\nDTSTART:20250301T000000\nDURATION:PT30M\nRRULE:FREQ=HOURLY") +
        Event("UID:b\nSUMMARY:Daily\nDTSTART:20250301T091500\nDURATION:PT1H\nRRULE:FREQ=DAILY")));
    const std::uint64_t day = LocalFileTime("2025-03-10T00:00:00");
    // The walk is taken by reference and keeps its place, so a second call goes on where the first
    // stopped. Testing the size before Next matters here: the other way round, the last call would
    // fetch an occurrence and lose it, and the next part would begin one too late.
    auto take = [](platform::Calendar::Walk& walk, std::size_t count) {
        std::vector<std::string> found;
        platform::CalendarOccurrence o;
        while (found.size() < count && walk.Next(o))
            found.push_back(Describe(o));
        return found;
    };
    // The expected list comes from a calendar read from its path, apart from the one that Open
    // gives below, so the walks under test do not supply their own yardstick.
    auto separate = platform::Calendar::Read(device_.Folder() / "calendar.ics");
    ASSERT_TRUE(separate.ok());
    auto expectedWalk = separate->OccurrencesEndingFrom(day);
    const std::vector<std::string> expected = take(expectedWalk, 2500);
    // An ASSERT, since the slice of 1800 taken from this list below must not reach past its end.
    ASSERT_EQ(expected.size(), 2500u);

    auto calendar = platform::Calendar::Open();
    ASSERT_TRUE(calendar.ok());
    // Both walks exist before either is used, so each must keep its own position in whatever they
    // share.
    auto first = calendar->OccurrencesEndingFrom(day);
    auto second = calendar->OccurrencesEndingFrom(day);
    // The initializers run from left to right: the first walk stops after 3, then the second runs
    // on to 1800, far ahead of it.
    std::vector<std::string> a = take(first, 3), b = take(second, 1800);
    // The first walk resumes at its fourth occurrence. The next 1797 have already been found by
    // the second walk, the last 700 by neither, so it crosses from shared results to new ones; 3 +
    // 2497 makes the 2500 expected.
    std::vector<std::string> rest = take(first, 2497);
    a.insert(a.end(), rest.begin(), rest.end());
    EXPECT_EQ(a, expected);
    EXPECT_EQ(b, std::vector<std::string>(expected.begin(), expected.begin() + 1800));
    // A walk begun after the others have gone this far must still start from the beginning of the
    // day.
    auto third = calendar->OccurrencesEndingFrom(day);
    EXPECT_EQ(take(third, 2500), expected);
}

// The steps build on one another: a good import, refused ones that must leave it alone, a second
// import that replaces it, and finally clearing.
TEST_F(CalendarTest, ImportPutsAWholeCalendarInPlaceAndClearEmptiesIt) {
    auto imported = platform::ImportCalendar(mxbtest::TestData("ics/google-dst-recurring.ics"));
    ASSERT_TRUE(imported.ok()) << imported.message();
    // The number of appointments in the sample file. The refused imports below are checked against
    // the same number.
    EXPECT_EQ(imported.value().appointments, 64u);
    // The device's file is the source byte for byte, not a version written out again after
    // parsing.
    EXPECT_EQ(mxbtest::ReadHostFile(device_.Folder() / "calendar.ics"),
              mxbtest::ReadHostFile(mxbtest::TestData("ics/google-dst-recurring.ics")));

    // An input that import must turn down, with the reason as its trace.
    struct Refused {
        const char* why;
        std::filesystem::path file;
    };
    // A file that exists and can be read but has nothing of a calendar in it, so that the refusal
    // must come from its content.
    const std::filesystem::path notCalendar = device_.Folder() / "notes.txt";
    mxbtest::WriteHostFile(notCalendar, "shopping: milk, bread\n");
    const Refused refused[] = {
        {"no such file", device_.Folder() / "missing.ics"},
        {"holds no VCALENDAR", notCalendar},
        {"is a folder", device_.Folder()},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.why);
        auto result = platform::ImportCalendar(r.file);
        EXPECT_FALSE(result.ok());
        // A refusal has to say something that can be shown, but its wording is left open.
        EXPECT_FALSE(result.message().empty());
        // Counted after each refusal, so the case that damaged the stored calendar is the one
        // named in the trace.
        EXPECT_EQ(platform::Calendar::Open()->AppointmentCount(), 64u)
            << "the calendar stays as it was";
    }

    // Events on their own are read by the device as they are in a VCALENDAR, so they may be
    // imported too: what import says is what the device reads.
    const std::filesystem::path loose = device_.Folder() / "loose.ics";
    mxbtest::WriteHostFile(loose, mxbtest::CrLf("BEGIN:VEVENT\nUID:a\nDTSTART:20250310T090000\n"
                                                "END:VEVENT\nBEGIN:VEVENT\nUID:b\nEND:VEVENT\n"));
    auto bare = platform::ImportCalendar(loose);
    ASSERT_TRUE(bare.ok()) << bare.message();
    // Only event a counts; an event that cannot be used does not make the import fail.
    EXPECT_EQ(bare.value().appointments, 1u);
    // An ASSERT, because the next line reads the first entry.
    ASSERT_EQ(bare.value().skipped.size(), 1u);
    // Without a SUMMARY the message speaks of "a VEVENT", where the earlier test has the quoted
    // name.
    EXPECT_EQ(platform::DescribeSkip(bare.value().skipped[0]),
              "lines 5-7: a VEVENT has no start (DTSTART) that can be read");
    // One and not 65: the import took the place of the earlier calendar and was not added to it.
    EXPECT_EQ(platform::Calendar::Open()->AppointmentCount(), 1u);

    ASSERT_TRUE(platform::ClearCalendar().ok());
    // Clearing removes the file itself and leaves no empty one behind.
    EXPECT_FALSE(std::filesystem::exists(device_.Folder() / "calendar.ics"));
    // Open still succeeds without the file, as it did for the missing file in the earlier test. It
    // also shows that a copy parsed before does not outlive the file.
    EXPECT_EQ(platform::Calendar::Open()->AppointmentCount(), 0u);
    EXPECT_TRUE(platform::ClearCalendar().ok()) << "clearing an empty calendar is no error";
}

}  // namespace
