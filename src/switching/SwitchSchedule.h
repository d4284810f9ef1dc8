// The switch times of the modes and the one pending start registration of the program: the
// earliest coming switch time of any mode, or the calendar's next boundary when that comes
// first (ScheduleNextSwitch, in ScheduledRun.h, also knows what is overdue). The registration is
// the whole schedule; nothing is kept in memory between calls.
//
// Moments are UTC file times (100 ns units since 1601, the clock GetSystemTime reads): the
// schedule compares and registers moments, never wall-clock times, which the clocks may pass
// twice or skip.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Moments.h"
#include "platform/base/Types.h"
#include "platform/clock/Clock.h"

namespace switching {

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

// Whether an entry's days text names the weekday (0 Sunday ... 6 Saturday): each character is
// a day, "1" Monday to "7" Sunday, and "0" is Sunday too; other characters name no day.
bool DaysInclude(std::wstring_view days, int weekday);

// The mode whose entry is due at the local time now (to the minute, on now's weekday); the
// lowest mode number wins, none when nothing is due.
std::optional<int> DueTimeSwitch(const SYSTEMTIME& now, const std::vector<ModeSwitchTimes>& modes);

// The moment a switch time of a local day is due: the first moment at which the local clock
// reads its hour and minute at second 5, or later. A time in the hour the clocks skip is due
// when they jump (03:00 for 02:30 of the night summer time begins); one in the hour they pass
// twice is due once, at its first pass.
ULONGLONG SwitchMoment(const SYSTEMTIME& day, const ClockTime& time);

// When the program is started for an appointment's start or end: its minute at second 5, or the
// boundary's own second when that is later, never before the boundary (a run started before its
// boundary would find it still ahead and register the same moment again).
ULONGLONG DueMoment(ULONGLONG boundary);

// One switch time that fell due.
struct DueSwitch {
    ULONGLONG moment = 0;
    int mode = 0;
};
// Every switch time due after `after` and at or before upTo, in order, each once: on the days
// its entry names, the lowest mode number winning at a time that several modes name.
std::vector<DueSwitch> SwitchTimesBetween(ULONGLONG after, ULONGLONG upTo,
                                          const std::vector<ModeSwitchTimes>& modes);

// The next moment to register, after the moment `after` up to which the scheduled runs have
// acted: the earliest entry time due later (the days of the entries are not looked at: the run
// itself checks the day), else a day after `after` at its minute, second 5. The next calendar
// boundary (a moment, 0 for none) wins when its registration comes strictly earlier; a tie keeps
// the entry time. A registration counts while it is still ahead: a calendar change or
// "ReSchedule" early in a minute keeps that minute's switch.
ULONGLONG NextSwitchTimeAt(ULONGLONG after, const std::vector<ModeSwitchTimes>& modes,
                           ULONGLONG calendarBoundary);

// The moment of the next run after `after`, from the switch times and the device's calendar; an
// appointment boundary at or before handledUpTo has been acted on already and does not count.
ULONGLONG NextSwitchTime(const std::vector<ModeSwitchTimes>& modes, ULONGLONG after,
                         ULONGLONG handledUpTo);

// Registers the program's own executable for a moment, replacing the previous registration.
void RegisterRun(ULONGLONG moment);

}  // namespace switching
