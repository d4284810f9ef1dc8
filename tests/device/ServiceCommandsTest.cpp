// call, calendar and schedule: driving the phone's services from outside.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <string>
#include <vector>

#include "platform/base/Time.h"
#include "platform/schedule/Schedule.h"
#include "support/DeviceTool.h"

namespace {

using namespace mxbtest;

// The calendar's local times are the host's: the tests pin the zone the files were made in.
class BerlinTime {
  public:
    // Sets the zone for this process and for the tools it starts, which inherit the environment.
    // It has to be made before the first tool run of a test.
    BerlinTime() {
        const char* old = getenv("TZ");
        // Copied before setenv, as the text getenv points to may be changed by it.
        if (old)
            saved_ = old;
        hadZone_ = old != nullptr;
        setenv("TZ", "Europe/Berlin", 1);
        // Makes the C library take up the new TZ for its own local times.
        tzset();
    }
    // Puts back what the constructor found, so later tests in the same process run in the zone
    // they would have had.
    ~BerlinTime() {
        if (hadZone_) {
            setenv("TZ", saved_.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

  private:
    std::string saved_;
    // Tells a TZ that was not set from one set to an empty text. saved_ is empty in both cases,
    // but just the first is undone by unsetenv.
    bool hadZone_ = false;
};

TEST(MxbdeviceCall, CallsComeInAreDialedAndEnd) {
    TempDevice device;
    auto incoming = Tool({"call", "incoming", "+4930123456"});
    ASSERT_EQ(incoming.exitCode, 0) << incoming.err;
    // No program that monitors the line runs in this test, so the call is told to 0 of them.
    EXPECT_EQ(incoming.out, "incoming call; told 0 line monitors\n");
    EXPECT_NE(StatusValue(Tool({"status"}).out, "Call").find("\"+4930123456\" incoming"),
              std::string::npos);

    // Dialed while the incoming call is still there. After the one hangup below, status must show
    // no call at all.
    ASSERT_EQ(Tool({"call", "dial", "112"}).exitCode, 0);
    auto hangup = Tool({"call", "hangup"});
    ASSERT_EQ(hangup.exitCode, 0) << hangup.err;
    EXPECT_EQ(StatusValue(Tool({"status"}).out, "Calls"), "none");

    auto again = Tool({"call", "hangup"});
    EXPECT_EQ(again.exitCode, 1) << "no call is under way";
    EXPECT_NE(again.err, "");
    // Without a number the command is incomplete, hence 2 and not the 1 of a hangup with no call.
    EXPECT_EQ(Tool({"call", "incoming"}).exitCode, 2);
}

TEST(MxbdeviceCalendar, ImportShowAndClear) {
    BerlinTime berlin;
    TempDevice device;
    // show lists what is still to come by the device's clock, so the clock is set first: here five
    // hours before the appointment of 13:00.
    ASSERT_EQ(Tool({"clock", "set", "2021-12-19T08:00:00"}).exitCode, 0);
    auto imported =
        Tool({"calendar", "import", TestData("ics/outlook16-busy-tabfold.ics").string()});
    ASSERT_EQ(imported.exitCode, 0) << imported.err;
    EXPECT_EQ(imported.out, "1 appointment\n");

    auto shown = Tool({"calendar", "show"});
    ASSERT_EQ(shown.exitCode, 0) << shown.err;
    // The line has start, end, busy state and two quoted texts. The first of these is empty here
    // and filled in the second file below.
    EXPECT_EQ(shown.out, "2021-12-19T13:00:00 2021-12-19T13:30:00 busy \"\" \"Testeintrag\"\n");

    // After its end an appointment is no longer to come.
    ASSERT_EQ(Tool({"clock", "set", "2021-12-19T13:31:00"}).exitCode, 0);
    // The appointment ended at 13:30 and the clock was set to 13:31, so one minute is enough to
    // drop it.
    EXPECT_EQ(Tool({"calendar", "show"}).out, "");

    // Moved on to two weeks before the next file's appointment, so that it counts as still to
    // come.
    ASSERT_EQ(Tool({"clock", "set", "2023-12-01T08:00:00"}).exitCode, 0);
    ASSERT_EQ(Tool({"calendar", "import", TestData("ics/exchange-tentative-category.ics").string()})
                  .exitCode,
              0);
    auto two = Tool({"calendar", "show", "--count", "1"});
    EXPECT_EQ(
        two.out,
        "2023-12-15T15:00:00 2023-12-15T16:00:00 busy \"Professionnel\" \"test export import\"\n");

    ASSERT_EQ(Tool({"calendar", "clear"}).exitCode, 0);
    // The clock has not been moved since the appointment was shown, so the empty list comes from
    // clear and not from the time.
    EXPECT_EQ(Tool({"calendar", "show"}).out, "");
}

// What the phone cannot read of a file is said on standard error, by import and by show alike,
// beside the appointments it does read.
TEST(MxbdeviceCalendar, ImportAndShowSayWhatWasSkipped) {
    BerlinTime berlin;
    TempDevice device;
    ASSERT_EQ(Tool({"clock", "set", "2024-10-07T09:00:00"}).exitCode, 0);
    // Neighbouring bad lines are told as one range, as 35-37, and single ones by themselves. The
    // numbers are those of the file, and the last entry stands for a whole event that was dropped.
    const std::string skipped =
        "skipped line 26: not an iCalendar content line\n"
        "skipped line 28: not an iCalendar content line\n"
        "skipped line 30: not an iCalendar content line\n"
        "skipped line 32: not an iCalendar content line\n"
        "skipped lines 35-37: not iCalendar content lines\n"
        "skipped line 39: not an iCalendar content line\n"
        "skipped lines 69-71: a VEVENT has no start (DTSTART) that can be read\n";
    auto imported =
        Tool({"calendar", "import", TestData("ics/exchange-broken-description.ics").string()});
    // Skipped parts do not make the import fail: the code stays 0 as long as the rest can be read.
    ASSERT_EQ(imported.exitCode, 0) << imported.err;
    EXPECT_EQ(imported.out, "1 appointment\n");
    EXPECT_EQ(imported.err, skipped);
    auto shown = Tool({"calendar", "show"});
    ASSERT_EQ(shown.exitCode, 0) << shown.err;
    EXPECT_EQ(shown.out,
              "2024-10-07T10:00:00 2024-10-07T10:30:00 tentative \"\" \"Team Meeting\"\n");
    // show is given no file name and still has to repeat the same text as import.
    EXPECT_EQ(shown.err, skipped);
}

// A zone whose rule gives an onset every minute since 1970 is worked out only so far: import
// and show read the rest of the file at once.
TEST(MxbdeviceCalendar, AZoneOfEndlessChangesIsReadWithinItsBound) {
    BerlinTime berlin;
    TempDevice device;
    ASSERT_EQ(Tool({"clock", "set", "2025-03-10T08:00:00"}).exitCode, 0);
    auto file = device.Folder().parent_path() / "minutely-zone.ics";
    // The rule has neither COUNT nor UNTIL, so its onsets have no end. The zone's offset is +0200,
    // so 09:00 there is 07:00 UTC and 08:00 in Berlin, which is an hour ahead of UTC in March. The
    // event has no summary.
    WriteHostFile(file,
                  "BEGIN:VCALENDAR\r\nBEGIN:VTIMEZONE\r\nTZID:X\r\nBEGIN:STANDARD\r\n"
                  "DTSTART:19700101T000000\r\nRRULE:FREQ=MINUTELY\r\nTZOFFSETFROM:+0100\r\n"
                  "TZOFFSETTO:+0200\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\nBEGIN:VEVENT\r\nUID:a\r\n"
                  "DTSTART;TZID=X:20250310T090000\r\nDTEND;TZID=X:20250310T100000\r\n"
                  "END:VEVENT\r\nEND:VCALENDAR\r\n");
    auto imported = Tool({"calendar", "import", file.string()});
    ASSERT_EQ(imported.exitCode, 0) << imported.err;
    EXPECT_EQ(imported.out, "1 appointment\n");
    auto shown = Tool({"calendar", "show"});
    // Start and end appear in Berlin time, an hour earlier than in the file. The start equals the
    // time the clock was set to, and the appointment is listed because its end is still ahead.
    EXPECT_EQ(shown.out, "2025-03-10T08:00:00 2025-03-10T09:00:00 busy \"\" \"\"\n");
}

TEST(MxbdeviceCalendar, RefusesWhatIsNoCalendar) {
    TempDevice device;
    auto notes = device.Folder().parent_path() / "notes.ics";
    WriteHostFile(notes, "shopping: bread, milk\n");
    const TurnedDown cases[] = {
        {"not iCalendar", {"calendar", "import", notes.string()}, 1, "is not an iCalendar file"},
        {"missing file",
         {"calendar", "import", "/nonexistent/cal.ics"},
         1,
         "no such file: /nonexistent/cal.ics"},
        {"count of none", {"calendar", "show", "--count", "0"}, 2, "--count wants a number from 1"},
        {"import without a file", {"calendar", "import"}, 2, "missing words"},
    };
    ExpectTurnedDown(cases);
}

TEST(MxbdeviceSchedule, ListsThePendingStartsEarliestFirst) {
    TempDevice device;
    // An empty schedule prints nothing at all, not even a heading.
    EXPECT_EQ(Tool({"schedule"}).out, "");
    SYSTEMTIME late = *platform::ParseLocalTime("2026-12-18T22:00:05");
    SYSTEMTIME early = *platform::ParseLocalTime("2026-12-18T07:15:05");
    // The later start is registered first, so the order expected below can come only from sorting
    // by time.
    ASSERT_TRUE(CeRunAppAtTime(L"\\Program Files\\MXBTools\\MXBTools.exe", &late));
    ASSERT_TRUE(CeRunAppAtTime(L"\\Windows\\Other.exe", &early));
    EXPECT_EQ(Tool({"schedule"}).out,
              "2026-12-18T07:15:05 \\Windows\\Other.exe\n"
              "2026-12-18T22:00:05 \\Program Files\\MXBTools\\MXBTools.exe\n");
}

}  // namespace
