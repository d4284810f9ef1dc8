/*
 * Turns the steps of a run's plan into text records and sends them to the debugger output, one
 * call a step. The fields that hold for each step come first, then those its cause, rule or
 * appointment adds, and last the run's moment when given. A step refers to its inputs by mode
 * number, moment and appointment index, so both functions need the inputs the plan was made from.
 */
#include "switching/SwitchTrace.h"

#include <cwchar>

#include "core/SwitchRecord.h"
#include "platform/base/Time.h"
#include "platform/process/DebugOutput.h"

namespace switching {

namespace {

std::wstring_view CauseWord(SwitchCause cause) {
    switch (cause) {
        case SwitchCause::SwitchTime:
            return core::switchrecord::kTime;
        case SwitchCause::AppointmentStart:
            return core::switchrecord::kStart;
        case SwitchCause::AppointmentEnd:
            return core::switchrecord::kEnd;
        case SwitchCause::NothingHoldsAnyMore:
            return core::switchrecord::kReleased;
    }
    return L"";
}

// The entry of a switch time's mode that fell due at the step's moment, as its days and its
// time of day.
void AddSwitchEntry(const SwitchStep& step, const RunInputs& inputs,
                    std::vector<core::switchrecord::Field>& fields) {
    SYSTEMTIME local = platform::LocalTimeFromMs(platform::MsFromFileTime(step.moment));
    for (const ModeSwitchTimes& mode : inputs.times) {
        if (mode.mode != step.mode)
            continue;
        for (const SwitchEntry& entry : mode.entries) {
            ClockTime time;
            // The test compares moments, not clock readings, so a 02:30 entry in a skipped hour
            // still matches a step at 03:00. EntryClockTime must come first, as it fills the time
            // SwitchMoment reads.
            if (!EntryClockTime(entry, time) || !DaysInclude(entry.days, local.wDayOfWeek) ||
                SwitchMoment(local, time) != step.moment)
                continue;
            wchar_t clock[16];
            std::swprintf(clock, 16, L"%02d:%02d", time.hour, time.minute);
            fields.push_back({core::switchrecord::kDays, entry.days});
            fields.push_back({core::switchrecord::kClock, clock});
            // Stops at the first match, so duplicate entries add the two fields only once.
            return;
        }
    }
}

}  // namespace

std::wstring DescribeSwitchStep(const SwitchStep& step, const RunInputs& inputs,
                                std::optional<ULONGLONG> ranAt) {
    using namespace core::switchrecord;
    std::vector<Field> fields = {
        {kMode, std::to_wstring(step.mode)},
        {kCurrent, std::to_wstring(step.state.current)},
        {kHold, step.state.calendarHolds ? L"1" : L"0"},
        {kBack, step.state.switchMode},
        {kApplies, step.applies ? L"1" : L"0"},
    };
    if (step.cause == SwitchCause::SwitchTime)
        AddSwitchEntry(step, inputs, fields);
    const CalendarRule& rule = step.rule;
    // One non-empty part is enough: mode "2", busy "1" and no category give "2:1:/".
    if (!rule.mode.empty() || !rule.busy.empty() || !rule.category.empty())
        fields.push_back({kRule, rule.mode + L":" + rule.busy + L":" + rule.category + L"/"});
    bool ofAnAppointment =
        step.cause == SwitchCause::AppointmentStart || step.cause == SwitchCause::AppointmentEnd;
    // An index past the end leaves the three appointment fields out; the record is still written.
    if (ofAnAppointment && step.appointment < inputs.appointments.size()) {
        const Appointment& a = inputs.appointments[step.appointment];
        fields.push_back({kBusy, std::to_wstring(a.busyStatus)});
        fields.push_back({kCategories, a.categories});
        fields.push_back({kSummary, a.summary});
    }
    if (ranAt)
        fields.push_back({kRan, std::to_wstring(platform::MsFromFileTime(*ranAt))});
    return RecordText(step.moment, CauseWord(step.cause), fields);
}

void TraceSwitchSteps(const RunPlan& plan, const RunInputs& inputs, ULONGLONG ranAt) {
    // All steps share ranAt, while each keeps its own due moment.
    for (const SwitchStep& step : plan.steps)
        OutputDebugStringW(DescribeSwitchStep(step, inputs, ranAt).c_str());
}

}  // namespace switching
