// The two steps of a scheduled run that decide what to switch: calendar rules first, then
// switch times. Three global settings remember why the current mode is current between runs:
// "DefaultMode" (the current mode), "SwitchOption" ("8" while a mode that an appointment's
// start brought holds, else "1") and "SwitchMode" (the mode to go back to at its end).
#pragma once

#include <optional>
#include <vector>

#include "platform/clock/Clock.h"
#include "switching/SwitchSchedule.h"

// Acts on an appointment that starts or ends in the current minute and matches a rule; an end
// followed by another appointment's start in the same minute leads back first and then on.
// Does nothing while "SwitchCalendar" is "0".
void RunCalendarSwitch();

// Applies the first mode, 1 to 7, that has an entry for this weekday, hour and minute, or only
// records it as the mode to go back to while a calendar switch holds. Does nothing while
// "SwitchTime" is "0". modes: the switch times as ReadSwitchTimes gives them, when the caller
// has read them already.
void RunTimeSwitch();
void RunTimeSwitch(const std::vector<ModeSwitchTimes>& modes);

// Whether an entry's days text names the weekday (0 Sunday ... 6 Saturday): each character is
// a day, "1" Monday to "7" Sunday, and "0" is Sunday too; other characters name no day.
bool DaysInclude(std::wstring_view days, int weekday);

// The mode whose entry is due at now (to the minute, on now's weekday); the lowest mode number
// wins, none when nothing is due.
std::optional<int> DueTimeSwitch(const SYSTEMTIME& now, const std::vector<ModeSwitchTimes>& modes);
