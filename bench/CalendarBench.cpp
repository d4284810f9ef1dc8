// The calendar at real size: 5,000 appointments over two years, 200 of them recurring series
// (with an instance left out, and some with one moved), written the way Outlook exports
// (Windows zone names, descriptions, attendees, alarms).
//
//   mxb_bench_calendar [benchmark flags]        parse and search, timed by Google Benchmark
//   mxb_bench_calendar --write FILE [COUNT]     writes the generated calendar, of COUNT
//                                               appointments (5,000 unless given), one in 25 a
//                                               series
//   mxb_bench_calendar --search FILE NOW        one scheduled run's calendar questions on a
//                                               fresh device with FILE as its calendar at NOW
//                                               (YYYY-MM-DDTHH:MM:SS): what ran in the minute
//                                               before, and the next boundary; prints the answers
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "Require.h"
#include "platform/base/Text.h"
#include "platform/calendar/Calendar.h"
#include "platform/clock/Clock.h"
#include "platform/storage/Device.h"
#include "switching/CalendarAccess.h"
#include "switching/SwitchSchedule.h"

using namespace core;
using namespace switching;

namespace {

namespace fs = std::filesystem;

// The TZID must match, to the letter, the one in the DTSTART, DTEND, EXDATE and RECURRENCE-ID
// lines below, or those times would refer to a zone the file does not define.
const char* const kZone =
    "BEGIN:VTIMEZONE\r\nTZID:W. Europe Standard "
    "Time\r\nBEGIN:STANDARD\r\nDTSTART:16010101T030000\r\n"
    "TZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\nRRULE:FREQ=YEARLY;INTERVAL=1;BYDAY=-1SU;BYMONTH="
    "10\r\n"
    "END:STANDARD\r\nBEGIN:DAYLIGHT\r\nDTSTART:16010101T020000\r\nTZOFFSETFROM:+0100\r\nTZOFFSETTO:"
    "+0200\r\n"
    "RRULE:FREQ=YEARLY;INTERVAL=1;BYDAY=-1SU;BYMONTH=3\r\nEND:DAYLIGHT\r\nEND:VTIMEZONE\r\n";

// The iCalendar form of a local time, with the seconds fixed at 00: 2025, 12, 16, 9, 30 gives
// 20251216T093000. The zone is named by the property, not here.
std::string Stamp(int year, int month, int day, int hour, int minute) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d%02d%02dT%02d%02d00", year, month, day, hour, minute);
    return buf;
}

// A day of 2025 or 2026 by its number from January 1st, 2025.
void DayOf(int number, int& year, int& month, int& day) {
    // Neither 2025 nor 2026 is a leap year, so 28 days for February and 365 a year hold for
    // numbers 0 to 729.
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    year = 2025 + number / 365;
    number %= 365;
    month = 1;
    // Takes off whole months until the rest falls inside one: 349 loses the 334 days of January to
    // November, and the 15 left make December 16th.
    while (number >= kDays[month - 1])
        number -= kDays[month++ - 1];
    day = number + 1;
}

// The day a series moves one of its instances to: the first on or after the benchmark's week
// for the rules whose instances lie a fixed number of days apart, none (-1) for the others.
int MovedInstanceDay(int rule, int firstDay) {
    constexpr int kAround = 349;  // 2025-12-16
    // The rule numbers are positions in the rules array of GenerateCalendar: 1 is every second
    // day, 3 every second week. Reordering that array means changing this line too.
    const int apart = rule == 1 ? 2 : rule == 3 ? 14 : 0;
    if (apart == 0 || firstDay > kAround)
        return -1;
    // Rounds the distance up to a whole number of intervals, so that the day is a real instance:
    // from day 340 with 14 apart, (9 + 13) / 14 is 1, which gives day 354.
    int day = firstDay + (kAround - firstDay + apart - 1) / apart * apart;
    return day <= 729 ? day : -1;
}

std::string GenerateCalendar(int count = 5000) {
    // The fixed seed gives the same calendar in every run, which keeps timings comparable. Each
    // pick uses up one number, so adding, removing or reordering picks changes everything
    // generated after it.
    std::mt19937 random(5000);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const char* const categories[] = {"Business", "Meeting", "Travel",
                                      "Personal", "Holiday", "Customer"};
    // BUSY stands three times so that about half the appointments get it. The picks below use 6 as
    // the length of this array and of the two around it.
    const char* const busy[] = {"BUSY", "BUSY", "BUSY", "TENTATIVE", "FREE", "OOF"};
    const char* const rules[] = {
        "FREQ=WEEKLY;BYDAY=MO,WE", "FREQ=DAILY;INTERVAL=2",
        "FREQ=MONTHLY;BYDAY=1TU",  "FREQ=WEEKLY;INTERVAL=2;UNTIL=20261231T230000Z",
        "FREQ=DAILY;COUNT=300",    "FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR;UNTIL=20260630T220000Z"};
    std::string out =
        "BEGIN:VCALENDAR\r\nPRODID:-//Microsoft Corporation//Outlook 16.0 MIMEDIR//EN\r\n"
        "VERSION:2.0\r\nMETHOD:PUBLISH\r\n";
    out += kZone;
    // They are kept apart and written after all the series, so a reader has to join them to their
    // series by UID.
    std::string moved;  // the events that move an instance of a series
    for (int i = 0; i < count; ++i) {
        int year, month, day;
        const int dayNumber = pick(730);
        DayOf(dayNumber, year, month, day);
        // Starts lie between 7:00 and 17:45 on the quarter hour, and lengths between 30 and 180
        // minutes.
        int hour = 7 + pick(11), minute = 15 * pick(4), length = 30 * (1 + pick(6));
        // Carries full hours out of the minutes: 17:45 with 180 minutes gives 225, so 3 hours and
        // 45 minutes, and the end is 20:45. That is the latest one, so no appointment runs past
        // midnight.
        int endHour = hour + (minute + length) / 60, endMinute = (minute + length) % 60;
        bool allDay = pick(20) == 0;
        out += "BEGIN:VEVENT\r\nCLASS:PUBLIC\r\nCREATED:20241201T101500Z\r\n";
        out +=
            "DESCRIPTION:Agenda for the meeting\\, with the notes of the last one\\n\\nPlease "
            "bring "
            "the figures for the quarter and the plans for next year.\\n\r\n";
        if (allDay) {
            // The first eight characters of the stamp are the date alone. Without a DTEND, an
            // event that starts on a date lasts that one day.
            out += "DTSTART;VALUE=DATE:" + Stamp(year, month, day, 0, 0).substr(0, 8) + "\r\n";
        } else {
            out += "DTSTART;TZID=\"W. Europe Standard Time\":" +
                   Stamp(year, month, day, hour, minute) + "\r\n";
            out += "DTEND;TZID=\"W. Europe Standard Time\":" +
                   Stamp(year, month, day, endHour, endMinute) + "\r\n";
        }
        out += "DTSTAMP:20241201T101500Z\r\nLAST-MODIFIED:20241201T101500Z\r\nLOCATION:Room " +
               std::to_string(100 + pick(400)) + "\r\nPRIORITY:5\r\nSEQUENCE:0\r\n";
        out += "ORGANIZER;CN=\"Organizer Name\":mailto:organizer@example.com\r\n";
        out += "ATTENDEE;CN=\"Attendee One\";RSVP=TRUE:mailto:attendee.one@example.com\r\n";
        out += "ATTENDEE;CN=\"Attendee Two\";RSVP=TRUE:mailto:attendee.two@example.com\r\n";
        out += std::string("SUMMARY;LANGUAGE=en-gb:Appointment ") + std::to_string(i) + "\r\n";
        out += std::string("CATEGORIES:") + categories[pick(6)] + "\r\n";
        // The number at the end makes the UID unique in the file; the moved instance below repeats
        // the same UID to name its series.
        out += std::string("TRANSP:OPAQUE\r\nUID:040000008200E00074C5B7101A82E008-") +
               std::to_string(i) + "\r\n";
        out += std::string("X-MICROSOFT-CDO-BUSYSTATUS:") + busy[pick(6)] + "\r\n";
        out +=
            "X-MICROSOFT-CDO-IMPORTANCE:1\r\nX-MICROSOFT-DISALLOW-COUNTER:FALSE\r\nX-MS-OLK-"
            "CONFTYPE:0\r\n";
        // The series come first in the file: with 5,000 appointments they are among numbers 0 to
        // 199, where the all-day ones stay single. A count below 25 gives no series.
        if (i < count / 25 && !allDay) {
            const int rule = pick(6);
            out += std::string("RRULE:") + rules[rule] + "\r\n";
            int exYear, exMonth, exDay;
            DayOf(std::min(729, (year - 2025) * 365 + pick(300)), exYear, exMonth, exDay);
            // An exclusion names the exact start of an instance, so it carries the series' own
            // hour, minute and zone.
            out += "EXDATE;TZID=\"W. Europe Standard Time\":" +
                   Stamp(exYear, exMonth, exDay, hour, minute) + "\r\n";
            if (int movedDay = MovedInstanceDay(rule, dayNumber); movedDay >= 0) {
                int mYear, mMonth, mDay;
                DayOf(movedDay, mYear, mMonth, mDay);
                const std::string zone = ";TZID=\"W. Europe Standard Time\":";
                // RECURRENCE-ID holds the start the rule would have given the instance, and
                // DTSTART the new one: the same day, but from 18:00 to 19:00.
                moved += "BEGIN:VEVENT\r\nUID:040000008200E00074C5B7101A82E008-" +
                         std::to_string(i) + "\r\nRECURRENCE-ID" + zone +
                         Stamp(mYear, mMonth, mDay, hour, minute) + "\r\nDTSTART" + zone +
                         Stamp(mYear, mMonth, mDay, 18, 0) + "\r\nDTEND" + zone +
                         Stamp(mYear, mMonth, mDay, 19, 0) + "\r\nSUMMARY:Appointment " +
                         std::to_string(i) +
                         ", moved\r\nCATEGORIES:Meeting\r\n"
                         "X-MICROSOFT-CDO-BUSYSTATUS:BUSY\r\nEND:VEVENT\r\n";
            }
        }
        // The alarm is nested in the event, so it has to be written before END:VEVENT.
        out +=
            "BEGIN:VALARM\r\nTRIGGER:-PT15M\r\nACTION:DISPLAY\r\nDESCRIPTION:Reminder\r\nEND:"
            "VALARM\r\n";
        out += "END:VEVENT\r\n";
    }
    out += moved;
    out += "END:VCALENDAR\r\n";
    return out;
}

// A device of its own, with the generated calendar and the clock in mid-December 2025.
struct BenchDevice {
    BenchDevice() {
        // Set before any local time is converted, so that the clock below and the calendar's W.
        // Europe times mean the same zone.
        setenv("TZ", "Europe/Berlin", 1);
        tzset();
        // An array and not a pointer to a literal, because mkdtemp writes the folder's real name
        // into it.
        char pattern[] = "/tmp/mxbbench-XXXXXX";
        base = mkdtemp(pattern);
        Require(platform::Device::Create(base / "device", {}, false));
        platform::Device::Select(base / "device");
        // Needs the device selected above, which knows the file's place. The unnamed stream closes
        // at the end of the statement, so the file is complete before anything reads it; binary
        // keeps the CRLF line ends as generated.
        std::ofstream(platform::Device::Current()->CalendarFile(), std::ios::binary)
            << GenerateCalendar();
        SYSTEMTIME now = *platform::ParseLocalTime("2025-12-15T10:07:05");
        Require(platform::SetDeviceLocalTime(now));
    }
    ~BenchDevice() {
        // With an error code, a failed removal does not throw out of the destructor.
        std::error_code ec;
        fs::remove_all(base, ec);
    }
    fs::path base;
};

// Made on the first call, which main makes before the benchmarks run, and removed when the process
// exits.
BenchDevice& Bench() {
    static BenchDevice device;
    return device;
}

void BM_ParseRealSizeCalendar(benchmark::State& state) {
    fs::path file =
        platform::Device::Current() ? platform::Device::Current()->CalendarFile() : fs::path();
    for (auto _ : state) {
        auto calendar = platform::Calendar::Read(file);
        benchmark::DoNotOptimize(calendar.ok());
    }
}

// The first question after the file was read: every series set to the day and merged up to
// the next boundary.
void BM_FirstWalkToTheNextBoundary(benchmark::State& state) {
    fs::path file = platform::Device::Current()->CalendarFile();
    SYSTEMTIME now;
    GetLocalTime(&now);
    FILETIME ft;
    SystemTimeToFileTime(&now, &ft);
    std::uint64_t nowTime = platform::FileTimeValue(ft);
    for (auto _ : state) {
        // Each round needs a freshly read calendar, since a copy already walked would no longer
        // show the cost of a first question; the reading itself is not timed.
        state.PauseTiming();
        auto calendar = platform::Calendar::Read(file);
        state.ResumeTiming();
        auto walk = calendar->OccurrencesEndingFrom(platform::StartOfLocalDay(nowTime));
        platform::CalendarOccurrence o;
        // Passes over what ended earlier today and stops at the first occurrence that ends at now
        // or later, or when there are no more.
        while (walk.Next(o) && o.end < nowTime) {
        }
        benchmark::DoNotOptimize(o.start);
    }
}

// Moments count in units of 100 nanoseconds, 10,000,000 to the second, so a minute is 600,000,000.
constexpr ULONGLONG kMinute = 60ULL * 10000000ULL;

// The questions of one scheduled run, on the parsed copy the process keeps: what ran in the
// minute before now, and when the next boundary comes.
void BM_ScheduledRunQuestions(benchmark::State& state) {
    ULONGLONG now = NowMoment();
    for (auto _ : state) {
        CalendarConnection holder;
        benchmark::DoNotOptimize(AppointmentsBetween(&holder, now - kMinute, now).size());
        benchmark::DoNotOptimize(NextCalendarBoundary(&holder, now));
    }
}

void BM_FillCategoryList(benchmark::State& state) {
    struct Counting : CategoryList {
        void AddString(const std::wstring&) override { ++count; }
        // Answering false means that no name is ever reported as already listed, so count is the
        // number of AddString calls.
        bool ContainsExact(const std::wstring&) override { return false; }
        int count = 0;
    };
    for (auto _ : state) {
        Counting list;
        CalendarConnection holder;
        FillCategoryList(&holder, list);
        benchmark::DoNotOptimize(list.count);
    }
}

// A moment as the device's local time.
std::string Text(ULONGLONG moment) {
    // Without this, 0 would be printed as a date in 1601, where these moments begin.
    if (!moment)
        return "none";
    return platform::FormatLocalTime(platform::LocalTimeFromMs(platform::MsFromFileTime(moment)));
}

// Runs without Bench(), so it sets no TZ of its own, and NOW is taken as a local time.
int Search(const char* file, const char* now) {
    char pattern[] = "/tmp/mxbsearch-XXXXXX";
    fs::path base = mkdtemp(pattern);
    Require(platform::Device::Create(base / "device", {}, false));
    platform::Device::Select(base / "device");
    fs::copy_file(file, platform::Device::Current()->CalendarFile());
    auto clock = platform::ParseLocalTime(now);
    if (!clock)
        return 2;
    ULONGLONG moment = platform::FileTimeFromMs(platform::MsFromLocalTime(*clock));
    CalendarConnection holder;
    std::vector<std::string> running;
    for (const Appointment& a : AppointmentsBetween(&holder, moment - kMinute, moment))
        running.push_back(Text(a.start) + " " + Text(a.end) + " busy " +
                          std::to_string(a.busyStatus) + " categories " +
                          platform::ToUtf8(a.categories));
    // Sorted as text, so the output does not depend on the order in which the appointments were
    // found and two runs can be compared line by line.
    std::sort(running.begin(), running.end());
    std::printf("running in the minute before %s: %zu\n", now, running.size());
    for (const std::string& line : running)
        std::printf("  %s\n", line.c_str());
    std::printf("next boundary %s\n", Text(NextCalendarBoundary(&holder, moment)).c_str());
    std::error_code ec;
    fs::remove_all(base, ec);
    return 0;
}

}  // namespace

// Registration happens before main and only stores the functions; the device they use need not
// exist until they run.
BENCHMARK(BM_ParseRealSizeCalendar)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstWalkToTheNextBoundary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScheduledRunQuestions)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FillCategoryList)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    if ((argc == 3 || argc == 4) && std::string(argv[1]) == "--write") {
        // atoi gives 0 for text that is not a number, so the check below refuses that as well as 0
        // and negative counts.
        const int count = argc == 4 ? std::atoi(argv[3]) : 5000;
        if (count <= 0) {
            std::fprintf(stderr, "mxb_bench_calendar: COUNT must be a number above 0\n");
            return 2;
        }
        std::ofstream(argv[2], std::ios::binary) << GenerateCalendar(count);
        return 0;
    }
    if (argc == 4 && std::string(argv[1]) == "--search")
        return Search(argv[2], argv[3]);
    // Has to come before the benchmarks run: all but the parsing one use the current device
    // without checking that there is one. The two modes above return earlier and never make it.
    Bench();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
