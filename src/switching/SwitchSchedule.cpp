#include "switching/SwitchSchedule.h"

#include <algorithm>
#include <optional>
#include <string>

#include "core/Decimal.h"
#include "core/ModeFiles.h"
#include "core/SettingsFile.h"
#include "platform/process/Process.h"
#include "platform/schedule/Schedule.h"
#include "switching/CalendarAccess.h"

namespace {

constexpr ULONGLONG kDay = 864000000000ULL;  // 24 hours in units of 100 ns
constexpr std::size_t kDaysWidth = 7;
constexpr std::size_t kHourWidth = 2;
constexpr std::size_t kMinuteWidth = 2;

ULONGLONG FileTimeOf(const SYSTEMTIME& time) {
    FILETIME fileTime{};
    SystemTimeToFileTime(&time, &fileTime);
    return platform::FileTimeValue(fileTime);
}

SYSTEMTIME SystemTimeOf(ULONGLONG value) {
    FILETIME fileTime = platform::MakeFileTime(value);
    SYSTEMTIME time{};
    FileTimeToSystemTime(&fileTime, &time);
    return time;
}

// The day of `day` at the given hour and minute, second 5.
ULONGLONG At(SYSTEMTIME day, const ClockTime& time) {
    day.wHour = static_cast<WORD>(time.hour);
    day.wMinute = static_cast<WORD>(time.minute);
    day.wSecond = 5;
    day.wMilliseconds = 0;
    return FileTimeOf(day);
}

}  // namespace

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
        modes.push_back({mode, ParseSwitchTime(L"<Switch Time : " + value + L">")});
    }
    return modes;
}

bool EntryClockTime(const SwitchEntry& entry, ClockTime& time) {
    time.hour = DecimalValue(entry.hour);
    time.minute = DecimalValue(entry.minute);
    return time.hour >= 0 && time.hour <= 23 && time.minute >= 0 && time.minute <= 59;
}

ULONGLONG NextSwitchTimeAt(const SYSTEMTIME& now, const std::vector<ModeSwitchTimes>& modes,
                           ULONGLONG calendarBoundary) {
    ClockTime current{now.wHour, now.wMinute};
    ULONGLONG thisMinute = At(now, current);
    std::optional<ULONGLONG> laterToday;
    std::optional<ClockTime> earliest;
    for (const ModeSwitchTimes& mode : modes) {
        for (const SwitchEntry& entry : mode.entries) {
            ClockTime time;
            if (!EntryClockTime(entry, time))
                continue;
            ULONGLONG candidate = At(now, time);
            if (candidate > thisMinute && (!laterToday || candidate < *laterToday))
                laterToday = candidate;
            if (!earliest || time.hour * 60 + time.minute < earliest->hour * 60 + earliest->minute)
                earliest = time;
        }
    }
    // Tomorrow is 24 hours on in local file time, which keeps the wall-clock hour and minute.
    ULONGLONG result = laterToday ? *laterToday : At(now, earliest.value_or(current)) + kDay;
    if (calendarBoundary != 0 && calendarBoundary < result)
        return calendarBoundary;
    return result;
}

SYSTEMTIME RegisteredTime(const SYSTEMTIME& next) {
    SYSTEMTIME time = next;
    time.wSecond = std::max<WORD>(next.wSecond, 5);
    time.wMilliseconds = 0;
    return time;
}

SYSTEMTIME NextSwitchTime() {
    return NextSwitchTime(ReadSwitchTimes());
}

SYSTEMTIME NextSwitchTime(const std::vector<ModeSwitchTimes>& modes) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    CalendarConnection holder;
    ULONGLONG boundary = FindCalendarBoundary(&holder, nullptr, nullptr, nullptr, 0);
    return SystemTimeOf(NextSwitchTimeAt(now, modes, boundary));
}

void ScheduleNextSwitch() {
    ScheduleNextSwitch(ReadSwitchTimes());
}

void ScheduleNextSwitch(const std::vector<ModeSwitchTimes>& modes) {
    SYSTEMTIME time = RegisteredTime(NextSwitchTime(modes));
    // The program's own path, however long: a cut path would register some other program.
    std::wstring path(260, L'\0');
    for (;;) {
        DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return;
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    CeRunAppAtTime(path.c_str(), &time);
}
