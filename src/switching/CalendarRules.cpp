/*
 * Turns the text of a "Calendar Rule" value into rules, rewrites the mode numbers in it, and picks
 * the mode switch that a boundary of an appointment asks for. Parsing and renumbering share one
 * splitter, which keeps each entry's raw text beside its parsed rule, so parsing can drop
 * malformed entries while renumbering copies them through. The decision works on rules already
 * parsed and takes the first match. Nothing here reads or writes files or keeps state between
 * calls.
 */
#include "switching/CalendarRules.h"

#include "core/Decimal.h"
#include "core/GlobalSettings.h"

namespace switching {

using namespace core;

namespace {

// An entry of the value: its text without the "/", and the rule it holds, if any.
struct RuleEntry {
    // A view into the value given to SplitEntries, which must outlive the entry.
    std::wstring_view text;
    std::optional<CalendarRule> rule;
};

std::optional<CalendarRule> ParseEntry(std::wstring_view entry) {
    const std::size_t first = entry.find(L':');
    if (first == std::wstring_view::npos)
        return std::nullopt;
    const std::wstring mode(entry.substr(0, first));
    // In "3:2:Work:Home" the colons found are at 1 and 3, which gives mode "3", busy "2" and
    // category "Work:Home"; "3:Work" has no second one and becomes "3", "-1", "Work".
    const std::size_t second = entry.find(L':', first + 1);
    if (second == std::wstring_view::npos)
        return CalendarRule{mode, L"-1", std::wstring(entry.substr(first + 1))};
    return CalendarRule{mode, std::wstring(entry.substr(first + 1, second - first - 1)),
                        std::wstring(entry.substr(second + 1))};
}

// Every "/"-ended entry in order; what follows the last "/" is left to the caller.
std::vector<RuleEntry> SplitEntries(std::wstring_view value, std::size_t* rest) {
    std::vector<RuleEntry> entries;
    std::size_t position = 0;
    for (std::size_t slash; (slash = value.find(L'/', position)) != std::wstring_view::npos;
         position = slash + 1) {
        std::wstring_view entry = value.substr(position, slash - position);
        entries.push_back({entry, ParseEntry(entry)});
    }
    *rest = position;
    return entries;
}

}  // namespace

std::vector<CalendarRule> ParseCalendarRules(std::wstring_view value) {
    std::vector<CalendarRule> rules;
    std::size_t rest = 0;
    for (RuleEntry& entry : SplitEntries(value, &rest))
        if (entry.rule)
            rules.push_back(std::move(*entry.rule));
    return rules;
}

std::wstring RenumberCalendarRules(std::wstring_view value,
                                   const std::function<std::optional<int>(int)>& follow) {
    std::wstring renumbered;
    std::size_t rest = 0;
    for (const RuleEntry& entry : SplitEntries(value, &rest)) {
        if (entry.rule) {
            const int mode = DecimalValue(entry.rule->mode);
            const std::optional<int> now = follow(mode);
            if (!now)
                continue;
            // Compared as numbers, so an entry whose mode stays keeps its own spelling of it.
            if (*now != mode) {
                renumbered += std::to_wstring(*now);
                // The tail is copied from the first ":" on: with mode 3 now 2, "3:2:Work" becomes
                // "2:2:Work". A parsed rule guarantees that the ":" is there.
                renumbered += entry.text.substr(entry.text.find(L':'));
                renumbered += L'/';
                continue;
            }
        }
        renumbered += entry.text;
        renumbered += L'/';
    }
    // Without any "/" the rest starts at 0 and the whole value is kept; after a final "/" it is
    // empty.
    renumbered += value.substr(rest);
    return renumbered;
}

bool RuleMatches(const CalendarRule& rule, const BoundaryAppointment& appointment,
                 int currentMode) {
    int busy = DecimalValue(rule.busy);
    if (busy != -1 && busy != appointment.busyStatus)
        return false;
    if (!rule.category.empty() && appointment.categories.find(rule.category) == std::wstring::npos)
        return false;
    return appointment.kind == BoundaryKind::Start || DecimalValue(rule.mode) == currentMode;
}

std::optional<CalendarSwitch> DecideCalendarSwitch(const BoundaryAppointment& appointment,
                                                   int currentMode, std::wstring_view switchMode,
                                                   const std::vector<ModeCalendarRules>& modes) {
    for (const ModeCalendarRules& mode : modes) {
        // The order of modes, then of entries within a mode, settles which of several matching
        // rules wins.
        for (const CalendarRule& rule : mode.rules) {
            if (!RuleMatches(rule, appointment, currentMode))
                continue;
            if (appointment.kind == BoundaryKind::Start)
                return CalendarSwitch{DecimalValue(rule.mode), mode.mode, rule};
            // Going back: to the mode that was current before the appointment began, when one
            // was remembered; else to the mode whose rule led away from it.
            int target = switchMode != kNoSwitchMode ? DecimalValue(switchMode) : mode.mode;
            // With mode 3 current and "-1" remembered, the entry "3:2:Work" of mode 1 leads back
            // to 1; with "4" remembered it leads to 4, and the owner is still 1.
            return CalendarSwitch{target, mode.mode, rule};
        }
    }
    return std::nullopt;
}

}  // namespace switching
