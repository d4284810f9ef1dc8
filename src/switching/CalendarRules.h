// The "Calendar Rule" value of a mode: which appointments switch to which mode, and how the
// scheduled run decides a calendar switch from the rules of the modes.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Types.h"

namespace switching {

// One entry, mode:busy:category/, kept as the texts it was written with.
struct CalendarRule {
    std::wstring mode;
    std::wstring busy;
    std::wstring category;
};

// The entries of a value, in order. The category is everything after the second ":" up to the
// entry's "/", so it may hold ":". An entry with a single ":" names no status: it is read as
// taking any status ("-1"), with everything after its ":" as the category, as the mode editor
// shows it. Text after the last "/" is no entry, and an entry without ":" is skipped. Nothing is
// cut: a value, entry or field of any length is read whole.
std::vector<CalendarRule> ParseCalendarRules(std::wstring_view value);

// The value after the modes were numbered anew: follow gives the number that a mode number is
// now, or nullopt when that mode is gone, and the entries naming it are removed. An entry whose
// mode keeps its number, and every other character of the value, stays as written.
std::wstring RenumberCalendarRules(std::wstring_view value,
                                   const std::function<std::optional<int>(int)>& follow);

// What a boundary is: the start of an appointment, or the end of one that has already started.
enum class BoundaryKind : int { Start = 1, End = 2 };

// What the scheduled run knows of the appointment whose start or end it acts on.
struct BoundaryAppointment {
    BoundaryKind kind = BoundaryKind::Start;
    LONG busyStatus = 2;
    std::wstring categories;
};

// Whether an entry matches: its busy field is -1 or the appointment's status (an empty field
// counts as 0), its category is empty or a case-sensitive part of the categories text, and at
// an end its mode field names the current mode (the entry leads back from it).
bool RuleMatches(const CalendarRule& rule, const BoundaryAppointment& appointment, int currentMode);

// The rules of one mode, as its file holds them now.
struct ModeCalendarRules {
    int mode = 0;
    std::vector<CalendarRule> rules;
};

struct CalendarSwitch {
    int target = 0;     // the mode to apply
    int owner = 0;      // the mode whose rule matched, recorded as "SwitchMode"
    CalendarRule rule;  // the entry that matched
};

// The switch that an appointment's start or end asks for, or none. At a start only the current
// mode's rules count and the entry names the target; at an end the rules of all modes count,
// in the order given, and the target is the mode remembered in switchMode unless that is "-1",
// else the owner of the rule. modes: the rules searched, in order (the current mode alone at a
// start, modes 1 to 7 at an end).
std::optional<CalendarSwitch> DecideCalendarSwitch(const BoundaryAppointment& appointment,
                                                   int currentMode, std::wstring_view switchMode,
                                                   const std::vector<ModeCalendarRules>& modes);

}  // namespace switching
