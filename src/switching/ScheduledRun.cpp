#include "switching/ScheduledRun.h"

#include <string>

#include "apply/CurrentMode.h"
#include "core/GlobalSettings.h"
#include "core/ModeFiles.h"
#include "core/SettingsFile.h"
#include "switching/CalendarAccess.h"
#include "switching/CalendarRules.h"

namespace {

std::vector<CalendarRule> RulesOf(int mode) {
    SettingsFile file;
    file.Load(ModeFilePath(mode));
    return ParseCalendarRules(file.Lookup(L"Calendar Rule"));
}

bool InThisMinute(ULONGLONG boundary, const SYSTEMTIME& now) {
    FILETIME fileTime = platform::MakeFileTime(boundary);
    SYSTEMTIME time{};
    FileTimeToSystemTime(&fileTime, &time);
    return time.wYear == now.wYear && time.wMonth == now.wMonth && time.wDay == now.wDay &&
           time.wHour == now.wHour && time.wMinute == now.wMinute;
}

// One pass of the calendar step: the rules searched, the switch they ask for, and its effect.
void CalendarPass(const BoundaryAppointment& appointment) {
    int current = CurrentModeNumber();
    std::vector<ModeCalendarRules> searched;
    if (appointment.kind == BoundaryKind::Start) {
        searched.push_back({current, RulesOf(current)});
    } else {
        for (int mode = 1; mode <= kModeCount; ++mode)
            searched.push_back({mode, RulesOf(mode)});
    }
    std::optional<CalendarSwitch> decided =
        DecideCalendarSwitch(appointment, current, ReadGlobalValue(kSwitchModeKey), searched);
    if (!decided)
        return;
    // Besides the mode, the switch records where to go back to and whether an appointment's mode
    // now holds, which the time step and the appointment's end read. A switch the device
    // refused has been reported, and the time step still has its turn.
    (void)MakeModeCurrent({.mode = decided->target,
                           .switchMode = decided->owner,
                           .switchOption = appointment.kind == BoundaryKind::Start
                                               ? kSwitchOptionCalendar
                                               : kSwitchOptionOther});
}

// The appointment whose boundary is in the current minute, asked with every output.
std::optional<BoundaryAppointment> BoundaryNow(CalendarConnection& holder, int startsOnly) {
    BoundaryAppointment appointment;
    ULONGLONG boundary = FindCalendarBoundary(
        &holder, &appointment.busyStatus, &appointment.categories, &appointment.kind, startsOnly);
    SYSTEMTIME now;
    GetLocalTime(&now);
    if (boundary == 0 || !InThisMinute(boundary, now))
        return std::nullopt;
    return appointment;
}

}  // namespace

bool DaysInclude(std::wstring_view days, int weekday) {
    for (wchar_t day : days) {
        if (day < L'0' || day > L'9')
            continue;
        int number = day - L'0';
        if ((number == 7 ? 0 : number) == weekday)
            return true;
    }
    return false;
}

std::optional<int> DueTimeSwitch(const SYSTEMTIME& now, const std::vector<ModeSwitchTimes>& modes) {
    for (const ModeSwitchTimes& mode : modes) {
        for (const SwitchEntry& entry : mode.entries) {
            ClockTime time;
            if (EntryClockTime(entry, time) && time.hour == now.wHour &&
                time.minute == now.wMinute && DaysInclude(entry.days, now.wDayOfWeek))
                return mode.mode;
        }
    }
    return std::nullopt;
}

void RunCalendarSwitch() {
    if (ReadGlobalValue(kSwitchCalendarKey) == kOptionOff)
        return;
    CalendarConnection holder;
    std::optional<BoundaryAppointment> appointment = BoundaryNow(holder, 0);
    if (!appointment)
        return;
    CalendarPass(*appointment);
    if (appointment->kind == BoundaryKind::Start)
        return;
    // An appointment that ends as the next one starts leads back first, then on to the next.
    std::optional<BoundaryAppointment> next = BoundaryNow(holder, 1);
    if (!next)
        return;
    next->kind = BoundaryKind::Start;
    CalendarPass(*next);
}

void RunTimeSwitch() {
    RunTimeSwitch(ReadSwitchTimes());
}

void RunTimeSwitch(const std::vector<ModeSwitchTimes>& modes) {
    if (ReadGlobalValue(kSwitchTimeKey) == kOptionOff)
        return;
    SYSTEMTIME now;
    GetLocalTime(&now);
    std::optional<int> due = DueTimeSwitch(now, modes);
    if (!due)
        return;
    // While an appointment's mode holds, the due mode is only remembered: the appointment's end
    // brings it.
    // A global file that cannot be written loses the remembered mode: the appointment's end then
    // brings the mode it came from, as when no switch time fell in it.
    if (ReadGlobalValue(kSwitchOptionKey) == kSwitchOptionCalendar) {
        (void)WriteGlobalValues({{kSwitchModeKey, std::to_wstring(*due)}});
        return;
    }
    // Why the current mode is current stays as it was: only an appointment's start and end
    // change it. A switch the device refused has been reported.
    (void)MakeModeCurrent({.mode = *due});
}
