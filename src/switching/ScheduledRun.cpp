#include "switching/ScheduledRun.h"

#include <string>

#include "apply/CurrentMode.h"
#include "core/Decimal.h"
#include "core/GlobalSettings.h"
#include "core/ModeFiles.h"
#include "core/SettingsFile.h"
#include "switching/CalendarAccess.h"
#include "switching/CalendarRules.h"
#include "switching/SwitchTrace.h"

namespace {

std::vector<ModeCalendarRules> ReadCalendarRules() {
    std::vector<ModeCalendarRules> rules;
    for (int mode = 1; mode <= kModeCount; ++mode) {
        SettingsFile file;
        file.Load(ModeFilePath(mode));
        rules.push_back({mode, ParseCalendarRules(file.Lookup(L"Calendar Rule"))});
    }
    return rules;
}

}  // namespace

ScheduledRunInputs ReadScheduledRunInputs(const std::vector<ModeSwitchTimes>& times,
                                          ULONGLONG now) {
    ScheduledRunInputs inputs;
    SettingsFile global;
    global.Load(GlobalSettingsPath());
    inputs.state.current = DecimalValue(global.Lookup(kDefaultModeKey));
    inputs.state.calendarHolds = global.Lookup(kSwitchOptionKey) == kSwitchOptionCalendar;
    inputs.state.switchMode = global.Lookup(kSwitchModeKey);
    RunInputs& run = inputs.run;
    inputs.lastRun = ParseSwitchRunText(global.Lookup(kSwitchRunTimeKey));
    if (inputs.lastRun && *inputs.lastRun > now)
        inputs.lastRun.reset();  // the clock was set back
    run.after = RunWindowStart(inputs.lastRun, now);
    run.now = now;
    run.calendarOn = global.Lookup(kSwitchCalendarKey) != kOptionOff;
    run.timeOn = global.Lookup(kSwitchTimeKey) != kOptionOff;
    global.Release();
    run.times = times;
    // Calendar switching off, an appointment holds nothing; its boundaries still wake the program.
    if (run.calendarOn) {
        CalendarConnection holder;
        run.appointments = AppointmentsBetween(&holder, run.after, now);
    }
    // The rules matter for appointments and for a calendar's mode that holds; most runs have
    // neither, and skip reading them.
    if (!run.appointments.empty() || inputs.state.calendarHolds)
        run.rules = ReadCalendarRules();
    return inputs;
}

void ScheduleNextSwitch() {
    std::vector<ModeSwitchTimes> times = ReadSwitchTimes();
    ULONGLONG now = NowMoment();
    ScheduledRunInputs inputs = ReadScheduledRunInputs(times, now);
    // Without a run before, nothing is known to have been missed.
    if (inputs.lastRun && PlanScheduledRun(inputs.state, inputs.run).acted)
        RegisterRun(now);
    else
        RegisterRun(NextSwitchTime(times, now, inputs.lastRun.value_or(0)));
}

ULONGLONG RunScheduledSwitches(const std::vector<ModeSwitchTimes>& times) {
    ULONGLONG now = NowMoment();
    ScheduledRunInputs inputs = ReadScheduledRunInputs(times, now);
    RunPlan plan = PlanScheduledRun(inputs.state, inputs.run);
    if (!plan.acted)
        return now;  // nothing fell due: nothing to act on again, so nothing to remember
    TraceSwitchSteps(plan, inputs.run);
    const SwitchState& before = inputs.state;
    const SwitchState& after = plan.state;
    std::vector<GlobalSetting> changed;
    if (after.switchMode != before.switchMode)
        changed.push_back({kSwitchModeKey, after.switchMode});
    if (after.calendarHolds != before.calendarHolds)
        changed.push_back(
            {kSwitchOptionKey,
             std::wstring(after.calendarHolds ? kSwitchOptionCalendar : kSwitchOptionOther)});
    changed.push_back({kSwitchRunTimeKey, SwitchRunText(now)});
    if (plan.apply) {
        // A mode the device refused is reported and left unrecorded, its run's moment with it:
        // the next run acts on this stretch again.
        (void)MakeModeCurrent({.mode = after.current, .alongside = changed});
        return now;
    }
    if (after.current != before.current)
        changed.insert(changed.begin(), {kDefaultModeKey, std::to_wstring(after.current)});
    // A global file that cannot be written keeps what it said: the next run acts on this one's
    // stretch again, from the state the file still holds.
    (void)WriteGlobalValues(changed);
    return now;
}
