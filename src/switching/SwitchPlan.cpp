#include "switching/SwitchPlan.h"

#include <algorithm>

#include "core/Decimal.h"
#include "core/GlobalSettings.h"

namespace switching {

using namespace core;

namespace {

constexpr ULONGLONG kMinute = 60ULL * 10000000ULL;
constexpr ULONGLONG kWeek = 7 * 24 * 60 * kMinute;

// What falls due in a run: switch times and appointment boundaries. At one moment, ends come
// before starts (an appointment that ends as the next begins leads back first, then on) and
// both before a switch time (the calendar's mode then holds, and the time is only recorded).
struct Event {
    ULONGLONG moment;
    int order;  // 0 end, 1 start, 2 switch time
    std::size_t index;
    int mode;
};

BoundaryAppointment Boundary(const Appointment& a, BoundaryKind kind) {
    return {kind, a.busyStatus, a.categories};
}

class Planner {
  public:
    Planner(const SwitchState& state, const RunInputs& inputs) : in_(inputs), state_(state) {}

    RunPlan Plan() {
        std::vector<Event> events;
        if (in_.calendarOn) {
            for (std::size_t i = 0; i < in_.appointments.size(); ++i) {
                const Appointment& a = in_.appointments[i];
                if (a.end <= a.start)
                    continue;
                if (a.start > in_.after && a.start <= in_.now)
                    events.push_back({a.start, 1, i, 0});
                if (a.end > in_.after && a.end <= in_.now)
                    events.push_back({a.end, 0, i, 0});
            }
        }
        if (in_.timeOn)
            for (const DueSwitch& due : SwitchTimesBetween(in_.after, in_.now, in_.times))
                events.push_back({due.moment, 2, 0, due.mode});
        std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
            return a.moment != b.moment ? a.moment < b.moment : a.order < b.order;
        });

        RunPlan plan;
        const SwitchState initial = state_;
        for (const Event& e : events) {
            LetGoOfAnEmptyHold(e.moment, false);
            if (e.order == 2)
                TimeSwitch(e);
            else if (e.order == 1)
                Start(e);
            else
                End(e);
        }
        LetGoOfAnEmptyHold(in_.now, true);

        plan.steps = std::move(steps_);
        plan.state = state_;
        plan.acted = !events.empty() || !plan.steps.empty();
        auto applying = std::find_if(plan.steps.rbegin(), plan.steps.rend(),
                                     [](const SwitchStep& s) { return s.applies; });
        // A switch time makes its mode current again even when it is current; the calendar's
        // boundaries only switch where they lead somewhere else.
        plan.apply = applying != plan.steps.rend() && (state_.current != initial.current ||
                                                       applying->cause == SwitchCause::SwitchTime);
        return plan;
    }

  private:
    const std::vector<CalendarRule>& RulesOf(int mode) const {
        static const std::vector<CalendarRule> none;
        for (const ModeCalendarRules& m : in_.rules)
            if (m.mode == mode)
                return m.rules;
        return none;
    }

    // Whether an appointment holds the given mode: a rule of some mode leads from it to there.
    bool Holds(const Appointment& a, int mode) const {
        return DecideCalendarSwitch(Boundary(a, BoundaryKind::End), mode, kNoSwitchMode, in_.rules)
            .has_value();
    }

    // The appointments running at a moment: begun at or before it and not yet ended. At an
    // event, also those that end then: the boundaries of that moment are taken in turn, and what
    // ends is seen to by its own end.
    std::vector<std::size_t> Running(ULONGLONG moment, bool atEvent) const {
        std::vector<std::size_t> running;
        if (!in_.calendarOn)
            return running;
        for (std::size_t i = 0; i < in_.appointments.size(); ++i) {
            const Appointment& a = in_.appointments[i];
            if (a.end <= a.start)
                continue;
            bool runs = a.start <= moment && (atEvent ? a.end >= moment : a.end > moment);
            if (runs && TookPartInTheHold(a))
                running.push_back(i);
        }
        return running;
    }

    // Whether an appointment began while the calendar's present mode held, or brought it.
    bool TookPartInTheHold(const Appointment& a) const {
        return !state_.calendarHolds || !state_.holdSince || a.start >= *state_.holdSince;
    }

    // The mode to go back to, whose rules decide while the calendar's mode holds.
    int Base() const {
        if (state_.calendarHolds) {
            std::optional<int> back = ParseDecimal(state_.switchMode);
            if (back && state_.switchMode != kNoSwitchMode)
                return *back;
        }
        return state_.current;
    }

    // Where the rules of base lead for what runs: the latest begun of the running appointments
    // that a rule leads from (the one inside the others), first in the file among equals.
    std::optional<CalendarSwitch> CalendarTarget(int base,
                                                 const std::vector<std::size_t>& running) const {
        std::vector<std::size_t> order = running;
        std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
            const Appointment &a = in_.appointments[x], &b = in_.appointments[y];
            return a.start != b.start ? a.start > b.start : a.end < b.end;
        });
        const std::vector<ModeCalendarRules> from{{base, RulesOf(base)}};
        for (std::size_t i : order)
            if (auto decided =
                    DecideCalendarSwitch(Boundary(in_.appointments[i], BoundaryKind::Start), base,
                                         state_.switchMode, from))
                return decided;
        return std::nullopt;
    }

    void Record(ULONGLONG moment, SwitchCause cause, std::size_t appointment, int mode,
                bool applies, const CalendarRule& rule = {}) {
        steps_.push_back({moment, cause, appointment, mode, state_, applies, rule});
    }

    void TimeSwitch(const Event& e) {
        if (state_.calendarHolds) {
            if (state_.switchMode == std::to_wstring(e.mode))
                return;
            state_.switchMode = std::to_wstring(e.mode);
            Record(e.moment, SwitchCause::SwitchTime, 0, e.mode, false);
            return;
        }
        state_.current = e.mode;
        Record(e.moment, SwitchCause::SwitchTime, 0, e.mode, true);
    }

    void Start(const Event& e) {
        int base = Base();
        const std::vector<ModeCalendarRules> from{{base, RulesOf(base)}};
        auto decided =
            DecideCalendarSwitch(Boundary(in_.appointments[e.index], BoundaryKind::Start), base,
                                 state_.switchMode, from);
        if (!decided)
            return;
        SwitchState before = state_;
        state_.current = decided->target;
        state_.switchMode = std::to_wstring(decided->owner);
        if (!state_.calendarHolds)
            state_.holdSince = e.moment;
        state_.calendarHolds = true;
        if (!(state_ == before))
            Record(e.moment, SwitchCause::AppointmentStart, e.index, state_.current,
                   state_.current != before.current, decided->rule);
    }

    void End(const Event& e) {
        const Appointment& ended = in_.appointments[e.index];
        if (!state_.calendarHolds || !TookPartInTheHold(ended) || !Holds(ended, state_.current))
            return;  // it had no part in the current mode
        std::vector<std::size_t> running = Running(e.moment, false);
        if (std::optional<CalendarSwitch> next = CalendarTarget(Base(), running)) {
            if (next->target != state_.current) {
                state_.current = next->target;
                Record(e.moment, SwitchCause::AppointmentEnd, e.index, next->target, true,
                       next->rule);
            }
            return;
        }
        for (std::size_t i : running)
            if (Holds(in_.appointments[i], state_.current))
                return;  // another appointment that led here still runs
        auto back = DecideCalendarSwitch(Boundary(ended, BoundaryKind::End), state_.current,
                                         state_.switchMode, in_.rules);
        LeaveCalendarMode(back->target, back->owner, e.moment, SwitchCause::AppointmentEnd, e.index,
                          back->rule);
    }

    // A calendar's mode that no running appointment holds is left as its end would leave it:
    // back to the mode remembered, or to the owner of a rule that leads to it. A mode that no
    // rule leads to was chosen by the user and stays; only the hold ends.
    void LetGoOfAnEmptyHold(ULONGLONG moment, bool atNow) {
        if (!state_.calendarHolds)
            return;
        for (std::size_t i : Running(moment, !atNow))
            if (Holds(in_.appointments[i], state_.current))
                return;
        std::optional<int> owner;
        CalendarRule leading;
        for (const ModeCalendarRules& mode : in_.rules) {
            for (const CalendarRule& rule : mode.rules)
                if (DecimalValue(rule.mode) == state_.current) {
                    owner = mode.mode;
                    leading = rule;
                    break;
                }
            if (owner)
                break;
        }
        if (!owner) {
            state_.calendarHolds = false;
            state_.holdSince.reset();
            Record(moment, SwitchCause::NothingHoldsAnyMore, 0, state_.current, false);
            return;
        }
        int target = state_.switchMode != kNoSwitchMode ? DecimalValue(state_.switchMode) : *owner;
        LeaveCalendarMode(target, *owner, moment, SwitchCause::NothingHoldsAnyMore, 0, leading);
    }

    void LeaveCalendarMode(int target, int owner, ULONGLONG moment, SwitchCause cause,
                           std::size_t appointment, const CalendarRule& rule) {
        bool changes = target != state_.current;
        state_.current = target;
        state_.switchMode = std::to_wstring(owner);
        state_.calendarHolds = false;
        state_.holdSince.reset();
        Record(moment, cause, appointment, target, changes, rule);
    }

    const RunInputs& in_;
    SwitchState state_;
    std::vector<SwitchStep> steps_;
};

}  // namespace

RunPlan PlanScheduledRun(const SwitchState& state, const RunInputs& inputs) {
    return Planner(state, inputs).Plan();
}

ULONGLONG RunWindowStart(std::optional<ULONGLONG> lastRun, ULONGLONG now) {
    if (!lastRun || *lastRun > now)
        return now > kMinute ? now - kMinute : 0;
    return std::max(*lastRun,
                    now > kWeek + 24 * 60 * kMinute ? now - kWeek - 24 * 60 * kMinute : 0);
}

}  // namespace switching
