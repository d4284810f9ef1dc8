/*
 * Turns the switch times written in the mode files into moments, and registers the program's next
 * run. ReadSwitchTimes gives the parsed entries that the other functions take as an argument:
 * SwitchTimesBetween looks back over a stretch for what fell due, NextSwitchTime ahead for the
 * next wake-up. Both go through EntryTimes and SwitchMoment, so a time registered ahead is the
 * very moment found due later. Moments count 100 ns units, while days and clock times are local.
 * Nothing is kept between calls.
 */
#include "switching/SwitchSchedule.h"

#include <algorithm>
#include <string>

#include "core/Decimal.h"
#include "core/ModeFiles.h"
#include "core/SettingsFile.h"
#include "platform/base/Text.h"
#include "platform/process/Process.h"
#include "platform/schedule/Schedule.h"
#include "switching/CalendarAccess.h"

namespace switching {

using namespace core;

namespace {

constexpr ULONGLONG kSecond = 10000000ULL;  // in units of 100 ns
constexpr ULONGLONG kMinute = 60 * kSecond;
constexpr ULONGLONG kDay = 24 * 60 * kMinute;
constexpr std::size_t kDaysWidth = 7;
constexpr std::size_t kHourWidth = 2;
constexpr std::size_t kMinuteWidth = 2;

// The local date of a moment, as a SYSTEMTIME at midnight (with its weekday).
SYSTEMTIME LocalDay(ULONGLONG moment) {
    SYSTEMTIME day = platform::LocalTimeFromMs(platform::MsFromFileTime(moment));
    day.wHour = day.wMinute = day.wSecond = day.wMilliseconds = 0;
    return day;
}

// Steps through the calendar in plain 24-hour days, without regard to time zone, so midnight stays
// midnight even where a local day has 23 or 25 hours.
SYSTEMTIME DaysLater(SYSTEMTIME day, int days) {
    FILETIME fileTime{};
    SystemTimeToFileTime(&day, &fileTime);
    // With days = -1 the product wraps around, and the unsigned addition wraps back, which gives
    // the day before.
    fileTime = platform::MakeFileTime(platform::FileTimeValue(fileTime) +
                                      static_cast<ULONGLONG>(days) * kDay);
    // Converting back also sets wDayOfWeek for the new date, which DueTimeSwitch relies on.
    FileTimeToSystemTime(&fileTime, &day);
    return day;
}

// The clock times the entries name, each once, earliest first.
std::vector<ClockTime> EntryTimes(const std::vector<ModeSwitchTimes>& modes) {
    std::vector<ClockTime> times;
    for (const ModeSwitchTimes& mode : modes)
        for (const SwitchEntry& entry : mode.entries) {
            ClockTime time;
            if (EntryClockTime(entry, time))
                times.push_back(time);
        }
    auto minutes = [](const ClockTime& t) { return t.hour * 60 + t.minute; };
    std::sort(times.begin(), times.end(),
              [&](const ClockTime& a, const ClockTime& b) { return minutes(a) < minutes(b); });
    // Two modes may name the same clock time. Left in twice, it would give SwitchTimesBetween two
    // switches for one moment; unique only drops neighbours, so the sort must come first.
    times.erase(std::unique(times.begin(), times.end(),
                            [&](const ClockTime& a, const ClockTime& b) {
                                return minutes(a) == minutes(b);
                            }),
                times.end());
    return times;
}

}  // namespace

// Takes a whole settings line. Each entry must end with a slash: "<Switch Time : 135:08:30/>"
// gives days "135", hour "08", minute "30". Text after the last slash is dropped, and an entry
// with fewer than two colons is skipped without ending the parse.
SwitchEntryTable ParseSwitchTime(std::wstring_view line) {
    SwitchEntryTable entries;
    std::size_t colon = line.find(L':');
    if (colon == std::wstring_view::npos || colon + 2 > line.size())
        return entries;
    std::size_t position = colon + 2;
    if (line.find(L'>', position) == std::wstring_view::npos)
        return entries;
    for (std::size_t slash; (slash = line.find(L'/', position)) != std::wstring_view::npos;
         position = slash + 1) {
        std::wstring_view entry = line.substr(position, slash - position);
        std::size_t first = entry.find(L':');
        std::size_t second = first == std::wstring_view::npos ? first : entry.find(L':', first + 1);
        if (second == std::wstring_view::npos)
            continue;
        // Longer fields are cut to their widths, not refused; whether the numbers make a clock
        // time is left to EntryClockTime.
        entries.push_back(
            {std::wstring(entry.substr(0, std::min(first, kDaysWidth))),
             std::wstring(entry.substr(first + 1, std::min(second - first - 1, kHourWidth))),
             std::wstring(entry.substr(second + 1, kMinuteWidth))});
    }
    return entries;
}

std::vector<ModeSwitchTimes> ReadSwitchTimes() {
    std::vector<ModeSwitchTimes> modes;
    for (int mode = 1; mode <= kModeCount; ++mode) {
        SettingsFile file;
        if (!file.Load(ModeFilePath(mode)))
            continue;
        std::wstring value = file.Lookup(L"Switch Time");
        if (value.empty())
            continue;
        // The value is wrapped as a full line because the parser looks for the first colon and a
        // closing bracket.
        modes.push_back({mode, ParseSwitchTime(L"<Switch Time : " + value + L">")});
    }
    return modes;
}

// On false, time may hold numbers out of range and must not be used.
bool EntryClockTime(const SwitchEntry& entry, ClockTime& time) {
    time.hour = DecimalValue(entry.hour);
    time.minute = DecimalValue(entry.minute);
    return time.hour >= 0 && time.hour <= 23 && time.minute >= 0 && time.minute <= 59;
}

bool DaysInclude(std::wstring_view days, int weekday) {
    for (wchar_t day : days) {
        if (day < L'0' || day > L'9')
            continue;
        // SYSTEMTIME counts Sunday as 0; here both 0 and 7 stand for it, while 8 and 9 match no
        // day.
        int number = day - L'0';
        if ((number == 7 ? 0 : number) == weekday)
            return true;
    }
    return false;
}

// When several modes name the same minute, the first in the list wins; from ReadSwitchTimes that
// is the lowest mode number.
std::optional<int> DueTimeSwitch(const SYSTEMTIME& now, const std::vector<ModeSwitchTimes>& modes) {
    for (const ModeSwitchTimes& mode : modes) {
        for (const SwitchEntry& entry : mode.entries) {
            ClockTime time;
            if (EntryClockTime(entry, time) && time.hour == now.wHour &&
                time.minute == now.wMinute && DaysInclude(entry.days, now.wDayOfWeek))
                return mode.mode;
        }
    }
    return std::nullopt;
}

ULONGLONG SwitchMoment(const SYSTEMTIME& day, const ClockTime& time) {
    SYSTEMTIME at = day;
    at.wHour = static_cast<WORD>(time.hour);
    at.wMinute = static_cast<WORD>(time.minute);
    // The same 5 seconds into the minute that DueMoment uses.
    at.wSecond = 5;
    at.wMilliseconds = 0;
    return platform::FileTimeFromMs(platform::FirstMsAtOrAfterLocalTime(at));
}

// The later of 5 seconds into the boundary's minute and the boundary rounded up to a full second:
// 10:00:00 gives 10:00:05, 10:00:30.2 gives 10:00:31. The result is never before the boundary and
// at most 5 seconds after it, which NextSwitchTime counts on.
ULONGLONG DueMoment(ULONGLONG boundary) {
    ULONGLONG second = (boundary + kSecond - 1) / kSecond * kSecond;
    return std::max(boundary - boundary % kMinute + 5 * kSecond, second);
}

std::vector<DueSwitch> SwitchTimesBetween(ULONGLONG after, ULONGLONG upTo,
                                          const std::vector<ModeSwitchTimes>& modes) {
    std::vector<DueSwitch> due;
    if (upTo <= after)
        return due;
    // Nothing but the latest of each entry's times counts after a week; eight days bound the walk.
    after = std::max(after, upTo > 8 * kDay ? upTo - 8 * kDay : 0);
    std::vector<ClockTime> times = EntryTimes(modes);
    SYSTEMTIME last = LocalDay(upTo);
    // The walk ends only on meeting upTo's date, so it must not begin past it. Starting a day
    // early ensures that even if local clocks go back across midnight; moments outside the stretch
    // are filtered out below.
    for (SYSTEMTIME day = DaysLater(LocalDay(after), -1);; day = DaysLater(day, 1)) {
        for (const ClockTime& time : times) {
            ULONGLONG moment = SwitchMoment(day, time);
            if (moment <= after || moment > upTo)
                continue;
            // The entries are matched against the wall-clock time they name, not against the
            // moment worked out from it.
            SYSTEMTIME at = day;
            at.wHour = static_cast<WORD>(time.hour);
            at.wMinute = static_cast<WORD>(time.minute);
            if (std::optional<int> mode = DueTimeSwitch(at, modes))
                due.push_back({moment, *mode});
        }
        if (day.wYear == last.wYear && day.wMonth == last.wMonth && day.wDay == last.wDay)
            break;
    }
    std::stable_sort(due.begin(), due.end(),
                     [](const DueSwitch& a, const DueSwitch& b) { return a.moment < b.moment; });
    return due;
}

// Weekdays are not looked at: an entry for Mondays at 08:30 gives a wake-up at 08:30 on other days
// too, and DueTimeSwitch then finds nothing due. A calendarBoundary of 0 means there is none.
ULONGLONG NextSwitchTimeAt(ULONGLONG after, const std::vector<ModeSwitchTimes>& modes,
                           ULONGLONG calendarBoundary) {
    std::optional<ULONGLONG> best;
    SYSTEMTIME today = LocalDay(after);
    std::vector<ClockTime> times = EntryTimes(modes);
    for (int days = 0; days <= 2 && !best; ++days)
        for (const ClockTime& time : times) {
            ULONGLONG moment = SwitchMoment(DaysLater(today, days), time);
            if (moment > after && (!best || moment < *best))
                best = moment;
        }
    if (!best) {
        // Nothing to switch: the program still wakes once a day, at this minute.
        SYSTEMTIME local = platform::LocalTimeFromMs(platform::MsFromFileTime(after));
        best = SwitchMoment(DaysLater(today, 1), {local.wHour, local.wMinute});
    }
    if (calendarBoundary != 0 && DueMoment(calendarBoundary) < *best)
        return DueMoment(calendarBoundary);
    return *best;
}

ULONGLONG NextSwitchTime(const std::vector<ModeSwitchTimes>& modes, ULONGLONG after,
                         ULONGLONG handledUpTo) {
    // The first boundary whose registration is still ahead: it lies at most 5 seconds before it.
    CalendarConnection holder;
    // A boundary at 10:00:00 is due at 10:00:05, so at 10:00:03 it must still be found;
    // handledUpTo keeps out those already dealt with.
    ULONGLONG from = std::max(handledUpTo, after > 5 * kSecond ? after - 5 * kSecond : 0);
    ULONGLONG boundary = NextCalendarBoundary(&holder, from);
    while (boundary != 0 && DueMoment(boundary) <= after)
        boundary = NextCalendarBoundary(&holder, boundary);
    return NextSwitchTimeAt(after, modes, boundary);
}

void RegisterRun(ULONGLONG when) {
    FILETIME moment = platform::MakeFileTime(when);
    // The program's own path, however long: a cut path would register some other program.
    std::wstring path(260, L'\0');
    for (;;) {
        DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return;
        // A length equal to the buffer's size means the path was cut, so the buffer doubles and
        // the call is repeated.
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    CeRunAppAtUtcTime(path.c_str(), &moment);
}

}  // namespace switching
