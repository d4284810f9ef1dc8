// The switch schedule: the "Switch Time" syntax, the next run time from the entries and the
// calendar, and the registration, on the emulated device with real mode files and calendars.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SwitchingSupport.h"
#include "platform/process/Process.h"
#include "switching/ScheduledRun.h"
#include "switching/SwitchSchedule.h"

using namespace core;
using namespace switching;

namespace {

using namespace mxbtest;

// Puts the table into one string, one "[days|hour|minute]" for each entry in table order, so a
// single comparison covers count, order and cuts. A table without entries gives "", while an entry
// of empty texts gives "[||]", which keeps those two outcomes apart.
std::string Entries(const SwitchEntryTable& table) {
    std::string text;
    for (const SwitchEntry& e : table)
        text += "[" + platform::ToUtf8(e.days) + "|" + platform::ToUtf8(e.hour) + "|" +
                platform::ToUtf8(e.minute) + "]";
    return text;
}

TEST(ParseSwitchTime, ReadsEachEntryWithItsCuts) {
    struct Case {
        const char* line;
        const char* entries;
        const char* why;
    };
    // A "/" closes an entry and the ">" closes the whole value. The rows leave out one at a time:
    // "7:30>" loses only its own entry, but "1:7:30/2:8:" has no ">" and so loses even the
    // complete 1:7:30. The texts are compared as written, so "7" is not padded to "07".
    const Case cases[] = {
        {"<Switch Time : 12345:7:30/67:09:00/>", "[12345|7|30][67|09|00]", "two entries in order"},
        {"<Switch Time : >", "", "an empty value has no entries"},
        {"<Switch Time : 12345:7:30>", "", "an entry without its closing / does not count"},
        {"<Switch Time : 1:7:30/2:8:", "", "without a > after the value there are no entries"},
        {"<Switch Time : 12345:123:30/>", "[12345|12|30]", "the hour is cut to 2 characters"},
        {"<Switch Time : 1:7:305/>", "[1|7|30]", "the minute is cut to 2 characters"},
        {"<Switch Time : 1234567123:7:30/>", "[1234567|7|30]", "the days are cut to 7 characters"},
        {"<Switch Time : ::/>", "[||]", "empty texts are kept; they count as 0 when used"},
        {"<Switch Time : 12345:730/6:8:00/>", "[6|8|00]",
         "an entry with one colon is skipped, and does not borrow the next entry's"},
        {"<Switch Time : 1/2:3/>", "", "entries without two colons are skipped"},
        {"<Switch Time : 1:2:3/4:5:6/7:8:9/1:1:1/2:2:2/3:3:3/4:4:4/5:5:5/6:6:6/>",
         "[1|2|3][4|5|6][7|8|9][1|1|1][2|2|2][3|3|3][4|4|4][5|5|5][6|6|6]",
         "the table grows beyond seven entries, keeping their order"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(Entries(ParseSwitchTime(platform::FromUtf8(c.line))), c.entries) << c.line;
    }
}

// What is registered after the moment `after`, as the device's local time.
std::string Registration(const char* after, const std::vector<ModeSwitchTimes>& modes,
                         const char* boundary) {
    // A null boundary is passed as 0, meaning no appointment boundary. The current moment is an
    // argument too, so these cases need neither a device nor its clock.
    return MomentText(NextSwitchTimeAt(Moment(after), modes, boundary ? Moment(boundary) : 0));
}

TEST(NextSwitchTime, TheEarliestComingEntryOrBoundaryAtSecondFive) {
    // Must stand before the loop: the local times in the rows are turned into moments there, and
    // the rows around 2027-03-28 and 2027-10-31 depend on Berlin's clock changes.
    HostZone zone("Europe/Berlin");
    struct Case {
        const char* now;
        // Mode number and the bare value. SwitchTimes adds "<Switch Time : " and ">", so each
        // value has to bring the "/" that closes its last entry.
        std::vector<std::pair<int, const char*>> modes;
        const char* boundary;
        // Local time, with an offset only in the hour that comes twice when the clocks go back;
        // without it the two passes of 02:30 would read the same.
        const char* registered;
        const char* why;
    };
    // An entry is due at second 5 of its minute and counts for today while that moment is still
    // ahead: at 22:00:30, 22:00:05 has passed, so tomorrow's is taken, but at 07:30:01, 07:30:05
    // is still to come. A boundary moves to second 5 as well (10:15:00 gives 10:15:05) unless it
    // lies later in its minute, as 09:00:40 does.
    const Case cases[] = {
        {"2026-12-16T18:00:00",
         {{2, "12345:7:30/"}, {4, "12345:22:00/"}},
         nullptr,
         "2026-12-16T22:00:05",
         "the earliest entry later today"},
        {"2026-12-16T23:00:00",
         {{2, "12345:7:30/"}, {4, "12345:22:00/"}},
         nullptr,
         "2026-12-17T07:30:05",
         "nothing later today: the earliest entry tomorrow"},
        {"2026-12-16T18:17:42",
         {},
         nullptr,
         "2026-12-17T18:17:05",
         "no entries and no appointment: this minute tomorrow"},
        {"2026-12-16T22:00:30",
         {{4, "12345:22:00/"}},
         nullptr,
         "2026-12-17T22:00:05",
         "an entry at the current minute is taken for tomorrow"},
        {"2026-12-14T07:00:00",
         {{6, "6:08:00/"}},
         nullptr,
         "2026-12-14T08:00:05",
         "the days are not looked at: a Saturday entry wakes the program on a Monday"},
        {"2026-12-16T09:00:00",
         {{2, "1:11:00/"}},
         "2026-12-16T10:15:00",
         "2026-12-16T10:15:05",
         "an appointment boundary before the next entry"},
        {"2026-12-16T09:00:00",
         {{2, "1:11:00/"}},
         "2026-12-16T11:00:00",
         "2026-12-16T11:00:05",
         "a boundary at the entry's minute leaves the entry's time"},
        {"2026-12-16T09:00:00",
         {{2, "1:11:00/"}},
         "2026-12-16T12:00:00",
         "2026-12-16T11:00:05",
         "a later boundary leaves the entry"},
        {"2026-12-16T09:00:00",
         {{2, "1:11:00/"}},
         "2026-12-16T09:00:40",
         "2026-12-16T09:00:40",
         "a boundary later in the current minute is registered at its own second, so the run "
         "does not start before it and register the same minute again"},
        {"2026-12-16T09:00:00",
         {{1, "1:25:00/1:10:61/1:-1:10/"}, {3, "7:10:30/"}},
         nullptr,
         "2026-12-16T10:30:05",
         "entries that name no time of day never wake the program"},
        {"2026-12-16T09:00:00",
         {{1, "1:25:00/"}},
         nullptr,
         "2026-12-17T09:00:05",
         "with only such entries it is this minute tomorrow"},
        {"2026-12-16T09:00:00",
         {{1, "1::/"}},
         nullptr,
         "2026-12-17T00:00:05",
         "an empty minute counts as 0, an empty hour too"},
        {"2027-03-27T23:30:00",
         {{2, "1234567:02:30/"}},
         nullptr,
         "2027-03-28T03:00:00",
         "02:30 on the night the clocks jump from 02:00 to 03:00 is due when they jump"},
        {"2027-03-28T07:30:01",
         {{2, "1234567:07:30/"}},
         nullptr,
         "2027-03-28T07:30:05",
         "registering again early in the switch minute keeps that minute's switch"},
        {"2027-03-28T07:30:01",
         {{2, "1234567:09:00/"}},
         "2027-03-28T07:30:00",
         "2027-03-28T07:30:05",
         "and an appointment that began at the minute's start keeps its start"},
        {"2027-10-30T23:00:00",
         {{2, "1234567:02:30/"}},
         nullptr,
         "2027-10-31T02:30:05+02:00",
         "on the night the clocks go back, 02:30 is due at its first pass"},
        {"2027-10-31T00:30:05Z",
         {{2, "1234567:02:30/"}},
         nullptr,
         "2027-11-01T02:30:05",
         "and only then: after it, the next is the following night's"},
        {"2027-10-30T23:00:00",
         {{2, "1234567:09:00/"}},
         "2027-10-31T01:30:00Z",
         "2027-10-31T02:30:05+01:00",
         "an appointment at the second 02:30 is registered at that pass"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The values go through ParseSwitchTime first, so a parser that cuts or skips wrongly
        // fails rows here too.
        EXPECT_EQ(Registration(c.now, SwitchTimes(c.modes), c.boundary), c.registered) << c.now;
    }
}

// GoogleTest builds a new fixture for each test, so the mode files, journal and pending starts of
// one test do not reach the next.
class ScheduleTest : public ::testing::Test {
  protected:
    // Made with the defaults: Berlin, and the clock at 2026-12-16T18:00:00, which the calendar
    // test below relies on without setting it.
    SwitchingDevice device_;
};

// The whole program on the device: "ReSchedule" registers the installed program and beeps once.
TEST_F(ScheduleTest, ReScheduleRegistersTheNextSwitchAndBeepsOnce) {
    SetModeValue(2, L"Switch Time", L"12345:7:30/");
    SetModeValue(4, L"Switch Time", L"12345:22:00/");
    struct Case {
        const char* clock;
        const char* registered;
    };
    // The clock goes back between the cases: going forward, it would pass a switch time, and
    // the registration would be for the run that makes it up, at once.
    const Case cases[] = {
        {"2026-12-16T23:00:00", "2026-12-17T07:30:05"},  // a Wednesday
        {"2026-12-16T18:00:00", "2026-12-16T22:00:05"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clock);
        SetDeviceClock(c.clock);
        // Taken after the clock is set and just before the run, so the checks see this run's lines
        // alone and not the registration of the case before.
        std::int64_t since = JournalEnd();
        RunResult run = RunProgram({"ReSchedule"});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        // Comparing the whole list also proves there was exactly one registration, with the
        // program's path and the time in one argument text.
        EXPECT_EQ(JournalArguments("CeRunAppAtTime", since),
                  std::vector<std::string>{"\\Program Files\\MXBTools\\MXBTools.exe " +
                                           std::string(c.registered)});
        EXPECT_EQ(JournalArguments("MessageBeep", since), std::vector<std::string>{"0x30"});
        // The first case's start would still be pending in the second if registering did not
        // replace it. PendingStart looks at the front one only, so the count is settled first.
        ASSERT_EQ(platform::PendingStarts().size(), 1u) << "one pending start per program";
        EXPECT_EQ(PendingStart(), c.registered);
    }
}

// The mode files as they stand and the device's calendar decide; modes that do not load are
// passed over.
TEST_F(ScheduleTest, ScheduleNextSwitchReadsEveryModeAndTheCalendar) {
    // At 18:00 the entries ahead are 21:00, 19:45 and mode 7's 18:30. The earliest belongs to the
    // highest mode number, so passing over mode 7 would show as 19:45:05.
    SetModeValue(1, L"Switch Time", L"6:21:00/");
    SetModeValue(5, L"Switch Time", L"12345:19:45/");
    // The empty file sits between modes that count: a reader going up by number and stopping here
    // would miss modes 5 and 7 and register 21:00:05.
    mxbtest::WriteHostFile(device_.Device().Host(ModeFilePath(3)), "");  // loads nothing
    mxbtest::WriteHostFile(device_.Device().Host(ModeFilePath(7)),
                           "\t<Switch Time : 3:18:30/>\r\n");
    struct Case {
        // The lines inside one VEVENT, or null for a calendar without events.
        const char* calendar;
        const char* registered;
        const char* why;
    };
    // The calendar offers the next start or end still ahead of 18:00, and the earlier of that and
    // 18:30 wins: an end at 18:10 gives 18:10:05, one at 20:00 leaves 18:30:05.
    const Case cases[] = {
        {nullptr, "2026-12-16T18:30:05", "mode 7's file counts like any other"},
        {"DTSTART:20261216T181500\nDTEND:20261216T190000", "2026-12-16T18:15:05",
         "an appointment that starts first"},
        {"DTSTART:20261214T090000\nDTEND:20261216T181000", "2026-12-16T18:10:05",
         "a conference that began two days ago still gives its end"},
        {"DTSTART:20261216T170000\nDTEND:20261216T200000", "2026-12-16T18:30:05",
         "a running appointment's end after the next entry"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Each row writes a whole calendar, so the appointment of the row before is gone. The null
        // test comes first because a std::string must not be built from a null pointer.
        WriteDeviceCalendar(IcsCalendar(c.calendar
                                            ? "BEGIN:VEVENT\nUID:a\n" + std::string(c.calendar) +
                                                  "\nSUMMARY:x\nEND:VEVENT\n"
                                            : ""));
        // Called in the test's own process, not through RunProgram, so the application registered
        // is compared with this process's module path.
        ScheduleNextSwitch();
        EXPECT_EQ(PendingStart(), c.registered);
        // Stops the test when nothing is pending, since front() on the next line needs an element.
        // It also shows that each row's registration replaced the last.
        ASSERT_EQ(platform::PendingStarts().size(), 1u);
        EXPECT_EQ(platform::PendingStarts().front().application, platform::ModulePath());
    }
}

}  // namespace
