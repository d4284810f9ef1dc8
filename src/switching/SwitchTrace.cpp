/*
 * Writes the steps of a run's plan to the debug output, one line of tab-separated key=value fields
 * for each. The inputs must be those the plan was made from, because a step names its appointment
 * by index into them.
 */
#include "switching/SwitchTrace.h"

#include "platform/base/Text.h"
#include "platform/clock/Clock.h"
#include "platform/process/DebugOutput.h"

namespace {

const wchar_t* CauseWord(SwitchCause cause) {
    switch (cause) {
        case SwitchCause::SwitchTime:
            return L"time";
        case SwitchCause::AppointmentStart:
            return L"start";
        case SwitchCause::AppointmentEnd:
            return L"end";
        case SwitchCause::NothingHoldsAnyMore:
            return L"released";
    }
    return L"";
}

// Tabs and line breaks separate fields and lines, so inside a text they become spaces.
std::wstring OneField(std::wstring text) {
    for (wchar_t& c : text)
        if (c == L'\t' || c == L'\n' || c == L'\r')
            c = L' ';
    return text;
}

}  // namespace

std::wstring DescribeSwitchStep(const SwitchStep& step, const RunInputs& inputs) {
    std::int64_t ms = platform::MsFromFileTime(step.moment);
    // mode and current can differ: switch time 3 passing while the calendar holds mode 5 gives
    // mode=3, current=5, hold=1, back=3 and applies=0.
    std::wstring line = L"switch\tms=" + std::to_wstring(ms) + L"\tat=" +
                        platform::FromUtf8(platform::FormatLocalMoment(ms)) + L"\tcause=" +
                        CauseWord(step.cause) + L"\tmode=" + std::to_wstring(step.mode) +
                        L"\tcurrent=" + std::to_wstring(step.state.current) + L"\thold=" +
                        (step.state.calendarHolds ? L"1" : L"0") + L"\tback=" +
                        OneField(step.state.switchMode) + L"\tapplies=" +
                        (step.applies ? L"1" : L"0");
    const CalendarRule& rule = step.rule;
    // A step that no calendar rule decided carries an empty rule and gets no such field.
    if (!rule.mode.empty() || !rule.busy.empty() || !rule.category.empty())
        line += L"\trule=" + OneField(rule.mode + L":" + rule.busy + L":" + rule.category + L"/");
    // For the other causes the index is a mere 0 and must not be read as the first appointment.
    bool ofAnAppointment =
        step.cause == SwitchCause::AppointmentStart || step.cause == SwitchCause::AppointmentEnd;
    if (ofAnAppointment && step.appointment < inputs.appointments.size()) {
        const Appointment& a = inputs.appointments[step.appointment];
        line += L"\tbusy=" + std::to_wstring(a.busyStatus) + L"\tcategories=" +
                OneField(a.categories) + L"\tsummary=" + OneField(a.summary);
    }
    return line;
}

void TraceSwitchSteps(const RunPlan& plan, const RunInputs& inputs) {
    for (const SwitchStep& step : plan.steps)
        OutputDebugStringW(DescribeSwitchStep(step, inputs).c_str());
}
