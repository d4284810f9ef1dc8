#include "switching/ScheduledRun.h"

#include <string>

#include "apply/CurrentMode.h"
#include "core/Decimal.h"
#include "core/GlobalSettings.h"
#include "core/ModeFiles.h"
#include "core/SettingsFile.h"
#include "core/SettingsLock.h"
#include "switching/CalendarAccess.h"
#include "switching/CalendarRules.h"
#include "switching/SwitchTrace.h"

namespace switching {

using namespace core;
using namespace apply;

namespace {

constexpr ULONGLONG kSecond = 10000000ULL;  // in units of 100 ns
constexpr ULONGLONG kMinute = 60 * kSecond;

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
    inputs.state.holdSince = ParseMomentValue(global.Lookup(kCalendarHoldTimeKey));
    RunInputs& run = inputs.run;
    auto known = [&](std::wstring_view key) {
        std::optional<ULONGLONG> moment = ParseMomentValue(global.Lookup(key));
        return moment && *moment <= now ? moment : std::nullopt;
    };
    inputs.considered = known(kSwitchRunTimeKey);
    inputs.chosen = known(kModeChosenTimeKey);
    inputs.countsFrom = std::max(inputs.considered, inputs.chosen);
    run.after = RunWindowStart(inputs.countsFrom, now);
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
    // A run at work meanwhile would find its stretch considered before it has acted on it.
    SettingsLock lock;
    std::vector<ModeSwitchTimes> times = ReadSwitchTimes();
    ULONGLONG now = NowMoment();
    // The current minute is still to come up to its second 5, when its switch times and the
    // appointments that begin or end in it are due.
    ULONGLONG minute = now - now % kMinute;
    ULONGLONG dueUpTo = now - minute < 5 * kSecond ? minute - 1 : now;
    ScheduledRunInputs inputs = ReadScheduledRunInputs(times, dueUpTo);
    if (PlanScheduledRun(inputs.state, inputs.run).acted) {
        RegisterRun(now);
        return;
    }
    // Nothing is left to act on up to now: a run that comes late makes up what falls due after.
    // The current minute stays to come, also for an appointment entered in the calendar a moment
    // after its start in it. A file that cannot be written keeps the moment before, which
    // counts a longer stretch the same way.
    ULONGLONG considered = std::max(inputs.considered.value_or(0), minute - 1);
    (void)WriteGlobalValues({{kSwitchRunTimeKey, MomentValue(considered)}});
    RegisterRun(NextSwitchTime(times, now, considered));
}

ULONGLONG RunScheduledSwitches(const std::vector<ModeSwitchTimes>& times) {
    // From reading why the current mode is current to recording the new one: a mode the user
    // chooses meanwhile comes after this run, never under it.
    SettingsLock lock;
    ULONGLONG now = NowMoment();
    ScheduledRunInputs inputs = ReadScheduledRunInputs(times, now);
    RunPlan plan = PlanScheduledRun(inputs.state, inputs.run);
    TraceSwitchSteps(plan, inputs.run, now);
    const SwitchState& before = inputs.state;
    const SwitchState& after = plan.state;
    std::vector<GlobalSetting> changed;
    if (after.switchMode != before.switchMode)
        changed.push_back({kSwitchModeKey, after.switchMode});
    if (after.holdSince != before.holdSince)
        changed.push_back({kCalendarHoldTimeKey,
                           after.holdSince ? MomentValue(*after.holdSince) : std::wstring()});
    if (after.calendarHolds != before.calendarHolds)
        changed.push_back(
            {kSwitchOptionKey,
             std::wstring(after.calendarHolds ? kSwitchOptionCalendar : kSwitchOptionOther)});
    // Considered, whether anything fell due or not: a later run starts from here.
    changed.push_back({kSwitchRunTimeKey, MomentValue(now)});
    // The step that made the mode current is why it is, until the next switch. A run that applies
    // the current mode again (its switch time comes while the phone is already in it) leaves the
    // cause and moment of the switch that made it current; an appointment that comes to hold it
    // is a new cause.
    if (after.current != before.current || after.calendarHolds != before.calendarHolds)
        for (auto step = plan.steps.rbegin(); step != plan.steps.rend(); ++step)
            if (step->applies && step->state.current == after.current) {
                changed.push_back({kModeCauseKey, DescribeSwitchStep(*step, inputs.run, now)});
                break;
            }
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

}  // namespace switching
