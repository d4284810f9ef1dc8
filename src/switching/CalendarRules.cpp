/*
 * Turns a mode's rule text into entries and picks the first that fits an appointment's start or
 * end. Fields stay text until matching or deciding needs their numbers. No state is kept between
 * calls, so the caller supplies the current mode, the remembered one and the rules to search.
 */
#include "switching/CalendarRules.h"

#include "core/Decimal.h"
#include "core/GlobalSettings.h"

std::vector<CalendarRule> ParseCalendarRules(std::wstring_view value) {
    std::vector<CalendarRule> rules;
    for (std::size_t position = 0, slash;
         (slash = value.find(L'/', position)) != std::wstring_view::npos; position = slash + 1) {
        std::wstring_view entry = value.substr(position, slash - position);
        std::size_t first = entry.find(L':');
        // A missing first colon carries npos into second, so one test catches both cases: "2:1/"
        // is skipped.
        std::size_t second = first == std::wstring_view::npos ? first : entry.find(L':', first + 1);
        if (second == std::wstring_view::npos)
            continue;
        // Copies, so the rules outlive the text behind value.
        rules.push_back({std::wstring(entry.substr(0, first)),
                         std::wstring(entry.substr(first + 1, second - first - 1)),
                         std::wstring(entry.substr(second + 1))});
    }
    return rules;
}

bool RuleMatches(const CalendarRule& rule, const BoundaryAppointment& appointment,
                 int currentMode) {
    int busy = DecimalValue(rule.busy);
    if (busy != -1 && busy != appointment.busyStatus)
        return false;
    // A plain substring test: "work" also matches "Homework".
    if (!rule.category.empty() && appointment.categories.find(rule.category) == std::wstring::npos)
        return false;
    return appointment.kind == BoundaryKind::Start || DecimalValue(rule.mode) == currentMode;
}

std::optional<CalendarSwitch> DecideCalendarSwitch(const BoundaryAppointment& appointment,
                                                   int currentMode, std::wstring_view switchMode,
                                                   const std::vector<ModeCalendarRules>& modes) {
    // The first match wins, by mode, then by entry.
    for (const ModeCalendarRules& mode : modes) {
        for (const CalendarRule& rule : mode.rules) {
            if (!RuleMatches(rule, appointment, currentMode))
                continue;
            if (appointment.kind == BoundaryKind::Start)
                return CalendarSwitch{DecimalValue(rule.mode), mode.mode, rule};
            // Going back: to the mode that was current before the appointment began, when one
            // was remembered; else to the mode whose rule led away from it.
            int target = switchMode != kNoSwitchMode ? DecimalValue(switchMode) : mode.mode;
            // With mode 3 current, mode 1's entry "3:-1:" matches any end: the target is 2 if
            // switchMode is "2", and 1 if none was remembered; the owner is 1 either way.
            return CalendarSwitch{target, mode.mode, rule};
        }
    }
    return std::nullopt;
}
