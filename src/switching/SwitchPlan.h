// What a scheduled run does, decided from its inputs alone: every switch time and appointment
// boundary that fell due since the last run, taken in the order they happened, as if each had
// been acted on at its moment. The phone then is in the mode that the rules and switch times give
// for the present moment, whatever runs were late or missed, and each switch happens once.
//
// The rules of one boundary are the scheduled run's rules of old (DecideCalendarSwitch), with
// what a single pending registration could not give:
// - Every start and end counts, also of an appointment inside a longer one. While an appointment
//   holds the calendar's mode, a start is decided by the rules of the mode to go back to.
// - At an end, what still runs decides: the calendar's mode follows the latest started
//   appointment that the rules lead from, and is left only when no matching appointment runs.
//   Only appointments that began while the calendar's mode held count (one meeting inside
//   another): one that began before it and switched nothing then, say an out-of-office day that
//   began in a mode whose rules it does not match, cannot switch at another's end, and the phone
//   goes back to the mode it would be in had the ended appointment never been.
// - A calendar's mode that no running appointment holds any more (its end was lost, it was
//   deleted, calendar switching was turned off) is left as an end would leave it, before the
//   next switch is decided and at the run's own moment; a mode the user chose meanwhile stays.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "switching/CalendarAccess.h"
#include "switching/CalendarRules.h"
#include "switching/SwitchSchedule.h"

namespace switching {

// Why the current mode is current: the keys of the global file.
struct SwitchState {
    int current = 0;             // "DefaultMode"
    bool calendarHolds = false;  // "SwitchOption" is "8"
    std::wstring switchMode;     // "SwitchMode" as written, "-1" for none
    // "CalendarHoldTime": since when the calendar's mode holds, unknown in a file of older builds
    // (every running appointment then counts).
    std::optional<ULONGLONG> holdSince = std::nullopt;
    bool operator==(const SwitchState&) const = default;
};

struct RunInputs {
    ULONGLONG after = 0;  // what was due up to here has been acted on
    ULONGLONG now = 0;
    bool calendarOn = true;                     // "SwitchCalendar" is not "0"
    bool timeOn = true;                         // "SwitchTime" is not "0"
    std::vector<ModeCalendarRules> rules = {};  // of modes 1 to 7, in order
    std::vector<ModeSwitchTimes> times = {};
    // Those that run from after to now; one without length runs at no moment and counts nothing.
    std::vector<Appointment> appointments = {};
};

enum class SwitchCause {
    SwitchTime,          // a mode's switch time (mode)
    AppointmentStart,    // appointments[appointment] began
    AppointmentEnd,      // appointments[appointment] ended
    NothingHoldsAnyMore  // the calendar's mode had no running appointment left
};

// One change of the state, with its cause and moment.
struct SwitchStep {
    ULONGLONG moment = 0;
    SwitchCause cause = SwitchCause::SwitchTime;
    std::size_t appointment = 0;
    int mode = 0;
    SwitchState state;       // after the step
    bool applies = false;    // it makes state.current the phone's mode (else it only records)
    CalendarRule rule = {};  // the entry that decided a step of the calendar, where one did
};

struct RunPlan {
    std::vector<SwitchStep> steps;
    SwitchState state;   // what the run leaves
    bool apply = false;  // whether the run applies state.current
    bool acted = false;  // whether anything fell due (so the run's moment is worth keeping)
};

RunPlan PlanScheduledRun(const SwitchState& state, const RunInputs& inputs);

// The stretch a run acts on: from the moment what falls due counts from (the last run or
// registration that considered it, or the user's last choice; a week at most: nothing older can
// still count) or, when that is unknown, from a minute before now.
ULONGLONG RunWindowStart(std::optional<ULONGLONG> countsFrom, ULONGLONG now);

}  // namespace switching
