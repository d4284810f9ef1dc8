// The switch times of the modes and the one pending start registration of the program: the
// earliest coming switch time of any mode, or the calendar's next boundary when that comes
// first. The registration is the whole schedule; nothing is kept in memory between calls.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Types.h"
#include "platform/clock/Clock.h"

// One parsed "Switch Time" entry, kept as the texts it was written with.
struct SwitchEntry {
    std::wstring days;
    std::wstring hour;
    std::wstring minute;
};

// The parsed "Switch Time" value of one mode, in the order of the value. The editor does not
// limit how many entries a mode has, so the table grows as needed.
using SwitchEntryTable = std::vector<SwitchEntry>;

// The switch table of a line in the form "<Switch Time : VALUE>". Each entry of VALUE is
// days:hour:minute/, with days cut to 7 characters and hour and minute to 2; text after the last
// "/" is no entry, and an entry with fewer than two ":" is skipped.
SwitchEntryTable ParseSwitchTime(std::wstring_view line);

// The entries of one mode's "Switch Time", as its file holds them now.
struct ModeSwitchTimes {
    int mode = 0;
    SwitchEntryTable entries;
};
// Modes 1 to 7 in ascending order; a mode whose file does not load or whose value is empty is
// left out.
std::vector<ModeSwitchTimes> ReadSwitchTimes();

// The hour and minute an entry names, when they are a time of day (plain decimal conversion,
// an empty text counting as 0). An hour beyond 23 or a minute beyond 59 names no time: such an
// entry never wakes the program and never fires.
struct ClockTime {
    int hour = 0;
    int minute = 0;
};
bool EntryClockTime(const SwitchEntry& entry, ClockTime& time);

// The next run time at the local time now: the earliest entry time later today (the current
// minute does not count), else tomorrow at the earliest entry time, else tomorrow at this
// minute; every one at second 5. A calendar boundary (a local file time, 0 for none) that
// comes strictly earlier wins; a tie keeps the entry time. The days of the entries are not
// looked at: the run itself checks the day.
ULONGLONG NextSwitchTimeAt(const SYSTEMTIME& now, const std::vector<ModeSwitchTimes>& modes,
                           ULONGLONG calendarBoundary);

// The time to register for a run at next: its minute at second 5, or next's own second when
// that is later (a calendar boundary written with seconds). A run registered before its
// boundary would find the boundary still ahead and register the same minute again, starting
// itself over and over until the boundary passed.
SYSTEMTIME RegisteredTime(const SYSTEMTIME& next);

// The local time of the next run, from the mode files (or their switch times as read already)
// and the device's calendar.
SYSTEMTIME NextSwitchTime();
SYSTEMTIME NextSwitchTime(const std::vector<ModeSwitchTimes>& modes);

// Computes the next moment and registers the program's own executable for it, replacing the
// previous registration.
void ScheduleNextSwitch();
void ScheduleNextSwitch(const std::vector<ModeSwitchTimes>& modes);
