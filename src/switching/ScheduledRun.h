// The part of a scheduled run that decides what to switch: the calendar's rules and the switch
// times, acted on for everything that fell due since the last run (see SwitchPlan.h). Global
// settings remember why the current mode is current between runs: "DefaultMode" (the current
// mode), "SwitchOption" ("8" while a mode that an appointment's start brought holds, else "1"),
// "SwitchMode" (the mode to go back to at its end), "SwitchRunTime" (the moment up to which
// switching has considered what fell due) and "ModeChosenTime" (the user's last choice, which
// stands: nothing due before it is made up).
#pragma once

#include <optional>
#include <vector>

#include "switching/SwitchPlan.h"
#include "switching/SwitchSchedule.h"

namespace switching {

// What this run has to decide from: the global settings, the mode files and the calendar, for the
// stretch from the last run to now.
struct ScheduledRunInputs {
    SwitchState state;
    RunInputs run;
    // "SwitchRunTime" and "ModeChosenTime", when known and not ahead of now (the clock may have
    // been set back), and what falls due counts from: the later of them.
    std::optional<ULONGLONG> considered;
    std::optional<ULONGLONG> chosen;
    std::optional<ULONGLONG> countsFrom;
};
ScheduledRunInputs ReadScheduledRunInputs(const std::vector<ModeSwitchTimes>& times, ULONGLONG now);

// Acts on what fell due: applies the mode the plan leaves, once, and records it with why, and
// the run's moment as considered. Gives that moment, from which the next registration counts.
ULONGLONG RunScheduledSwitches(const std::vector<ModeSwitchTimes>& times);

// Registers the program's next run: at once when something fell due that no run has acted on (a
// switch time or boundary passed while the phone was off, a calendar's mode whose appointment was
// deleted), else at the next moment to come, recording now as considered. For every event that
// may change the schedule: the "ReSchedule" command, the closing of the Tools window, the menu's
// Settings button, calendar change notices.
void ScheduleNextSwitch();

}  // namespace switching
