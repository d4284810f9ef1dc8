#include "switching/SwitchTrace.h"

#include <cwchar>

#include "platform/base/Text.h"
#include "platform/clock/Clock.h"
#include "platform/process/DebugOutput.h"

namespace switching {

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

std::wstring OneField(std::wstring text) {
    for (wchar_t& c : text)
        if (c == L'\t' || c == L'\n' || c == L'\r')
            c = L' ';
    return text;
}

// The entry of a switch time's mode that fell due at the step's moment, as its days and its
// time of day.
std::wstring SwitchEntryFields(const SwitchStep& step, const RunInputs& inputs) {
    SYSTEMTIME local = platform::LocalTimeFromMs(platform::MsFromFileTime(step.moment));
    for (const ModeSwitchTimes& mode : inputs.times) {
        if (mode.mode != step.mode)
            continue;
        for (const SwitchEntry& entry : mode.entries) {
            ClockTime time;
            if (!EntryClockTime(entry, time) || !DaysInclude(entry.days, local.wDayOfWeek) ||
                SwitchMoment(local, time) != step.moment)
                continue;
            wchar_t clock[16];
            std::swprintf(clock, 16, L"%02d:%02d", time.hour, time.minute);
            return L"\tdays=" + OneField(entry.days) + L"\ttime=" + clock;
        }
    }
    return L"";
}

}  // namespace

std::wstring DescribeSwitchStep(const SwitchStep& step, const RunInputs& inputs) {
    std::int64_t ms = platform::MsFromFileTime(step.moment);
    std::wstring line = L"switch\tms=" + std::to_wstring(ms) + L"\tat=" +
                        platform::FromUtf8(platform::FormatLocalMoment(ms)) + L"\tcause=" +
                        CauseWord(step.cause) + L"\tmode=" + std::to_wstring(step.mode) +
                        L"\tcurrent=" + std::to_wstring(step.state.current) + L"\thold=" +
                        (step.state.calendarHolds ? L"1" : L"0") + L"\tback=" +
                        OneField(step.state.switchMode) + L"\tapplies=" +
                        (step.applies ? L"1" : L"0");
    if (step.cause == SwitchCause::SwitchTime)
        line += SwitchEntryFields(step, inputs);
    const CalendarRule& rule = step.rule;
    if (!rule.mode.empty() || !rule.busy.empty() || !rule.category.empty())
        line += L"\trule=" + OneField(rule.mode + L":" + rule.busy + L":" + rule.category + L"/");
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

}  // namespace switching
