// What a scheduled run decides from its inputs: switch times as moments, and the plan of every
// switch time and appointment boundary that fell due since the last run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SwitchingSupport.h"
#include "platform/base/Text.h"
#include "support/TestCalendar.h"
#include "switching/SwitchPlan.h"
#include "switching/SwitchTrace.h"

using namespace switching;

namespace {

using mxbtest::HostZone;
using mxbtest::Moment;
using mxbtest::MomentText;
using mxbtest::SwitchTimes;

// A switch time in the hour the clocks skip is due when they jump; one in the hour they pass
// twice is due once, at its first pass; in every zone, whatever its change.
TEST(SwitchTimes, AreMomentsOnTheNightsTheClocksChange) {
    struct Case {
        const char* zone;
        const char* from;  // a window of the night
        const char* to;
        const char* entry;
        std::vector<std::string> due;
    };
    const Case cases[] = {
        {"Europe/Berlin",
         "2027-03-28T01:00:00",
         "2027-03-28T05:00:00",
         "1234567:02:30/",
         {"2027-03-28T03:00:00"}},
        {"Europe/Berlin",
         "2027-10-31T01:00:00",
         "2027-10-31T05:00:00",
         "1234567:02:30/",
         {"2027-10-31T02:30:05+02:00"}},
        {"America/New_York",
         "2027-03-14T01:00:00",
         "2027-03-14T05:00:00",
         "1234567:02:30/",
         {"2027-03-14T03:00:00"}},
        {"America/New_York",
         "2027-11-07T00:00:00",
         "2027-11-07T05:00:00",
         "1234567:01:30/",
         {"2027-11-07T01:30:05-04:00"}},
        {"Australia/Lord_Howe",
         "2027-10-03T01:00:00",
         "2027-10-03T05:00:00",
         "1234567:02:15/",
         {"2027-10-03T02:30:00"}},
        {"Australia/Lord_Howe",
         "2027-04-04T01:00:00",
         "2027-04-04T05:00:00",
         "1234567:01:45/",
         {"2027-04-04T01:45:05+11:00"}},
        {"Africa/Cairo",
         "2027-04-29T23:00:00",
         "2027-04-30T05:00:00",
         "1234567:00:30/",
         {"2027-04-30T01:00:00"}},
        {"Africa/Cairo",
         "2027-10-28T22:00:00",
         "2027-10-29T05:00:00",
         "1234567:23:30/",
         {"2027-10-28T23:30:05+03:00"}},
        {"Europe/Berlin",
         "2027-03-27T22:00:00",
         "2027-03-28T05:00:00",
         "1234567:02:15/7:02:45/",
         {"2027-03-28T03:00:00", "2027-03-28T03:00:00"}},  // both skipped: in their order
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.entry + " " + c.from);
        HostZone zone(c.zone);
        std::vector<std::string> due;
        for (const DueSwitch& d :
             SwitchTimesBetween(Moment(c.from), Moment(c.to), SwitchTimes({{2, c.entry}})))
            due.push_back(MomentText(d.moment));
        EXPECT_EQ(due, c.due);
    }
}

// Each switch time is due once: of two runs in its minute (the second for an appointment that
// begins at its own second), the first acts on it and the second does not see it again.
TEST(SwitchTimes, EachIsDueInOneRunOnly) {
    HostZone zone("Europe/Berlin");
    auto times = SwitchTimes({{2, "1234567:10:15/"}});
    EXPECT_EQ(
        SwitchTimesBetween(Moment("2026-12-16T10:00:05"), Moment("2026-12-16T10:15:05"), times)
            .size(),
        1u);
    EXPECT_TRUE(
        SwitchTimesBetween(Moment("2026-12-16T10:15:05"), Moment("2026-12-16T10:15:40"), times)
            .empty());

    RunInputs first{Moment("2026-12-16T10:00:05"), Moment("2026-12-16T10:15:05")};
    first.times = times;
    RunPlan plan = PlanScheduledRun({3, false, L"-1"}, first);
    EXPECT_TRUE(plan.apply);
    EXPECT_EQ(plan.state.current, 2);
    RunInputs second{Moment("2026-12-16T10:15:05"), Moment("2026-12-16T10:15:40")};
    second.times = times;
    second.appointments = {
        {Moment("2026-12-16T10:15:40"), Moment("2026-12-16T11:00:00"), 2, L"", L"A"}};
    plan = PlanScheduledRun(plan.state, second);
    EXPECT_FALSE(plan.apply) << "the switch time is not applied a second time";
    EXPECT_TRUE(plan.steps.empty());
}

struct Appt {
    const char* start;
    const char* end;
    LONG busy;
    const wchar_t* categories;
    const wchar_t* summary;
};

// After a run: the current mode, whether the calendar's mode holds, and "SwitchMode".
struct Check {
    const char* run;
    int current;
    bool holds;
    const wchar_t* switchMode;
};

struct Scenario {
    const char* why;
    std::vector<std::pair<int, const wchar_t*>> rules;  // mode, "Calendar Rule"
    std::vector<Appt> appointments;
    std::vector<Check> runs;     // each acts on what fell due since the one before
    const char* from = nullptr;  // the first run's last run; else a minute before it
};

// Runs the scenario's runs one after another from mode 3, each planned from what runs in its
// stretch of time, as the scheduled run hands it over.
void Play(const Scenario& s) {
    SCOPED_TRACE(s.why);
    std::vector<ModeCalendarRules> rules;
    for (int mode = 1; mode <= 7; ++mode) {
        ModeCalendarRules m{mode, {}};
        for (const auto& [owner, value] : s.rules)
            if (owner == mode)
                m.rules = ParseCalendarRules(value);
        rules.push_back(m);
    }
    SwitchState state{3, false, L"-1"};
    ULONGLONG after = s.from ? Moment(s.from) : Moment(s.runs.front().run) - 60 * 10000000ULL;
    for (const Check& check : s.runs) {
        SCOPED_TRACE(check.run);
        RunInputs in{after, Moment(check.run)};
        in.rules = rules;
        for (const Appt& a : s.appointments) {
            Appointment appointment{Moment(a.start), Moment(a.end), a.busy, a.categories,
                                    a.summary};
            if (appointment.end >= in.after && appointment.start <= in.now)
                in.appointments.push_back(appointment);
        }
        state = PlanScheduledRun(state, in).state;
        EXPECT_EQ(state.current, check.current);
        EXPECT_EQ(state.calendarHolds, check.holds);
        EXPECT_EQ(platform::ToUtf8(state.switchMode), platform::ToUtf8(check.switchMode));
        after = in.now;
    }
}

// Every start and end of every appointment counts, also inside a longer one; what runs at a
// boundary decides; the calendar's mode is left when the last matching appointment ends.
TEST(PlanScheduledRun, EveryAppointmentInsideALongerOneCounts) {
    HostZone zone("Europe/Berlin");
    const Appt meeting{"2026-12-16T10:00:00", "2026-12-16T11:00:00", 2, L"", L"Meeting"};
    const Scenario scenarios[] = {
        {"a free all-day birthday hides no busy meeting",
         {{3, L"5:2:/"}},
         {{"2026-12-16T00:00:00", "2026-12-17T00:00:00", 0, L"", L"Birthday"}, meeting},
         {{"2026-12-16T00:00:05", 3, false, L"-1"},
          {"2026-12-16T10:00:05", 5, true, L"3"},
          {"2026-12-16T11:00:05", 3, false, L"3"}}},
        {"nor a free holiday week that began yesterday",
         {{3, L"5:2:/"}},
         {{"2026-12-15T00:00:00", "2026-12-22T00:00:00", 0, L"", L"Holiday"}, meeting},
         {{"2026-12-16T09:00:05", 3, false, L"-1"},
          {"2026-12-16T10:00:05", 5, true, L"3"},
          {"2026-12-16T11:00:05", 3, false, L"3"}}},
        {"nor a free 08:00 to 18:00 block",
         {{3, L"5:2:/"}},
         {{"2026-12-16T08:00:00", "2026-12-16T18:00:00", 0, L"", L"Block"}, meeting},
         {{"2026-12-16T08:00:05", 3, false, L"-1"},
          {"2026-12-16T10:00:05", 5, true, L"3"},
          {"2026-12-16T11:00:05", 3, false, L"3"},
          {"2026-12-16T18:00:05", 3, false, L"3"}}},
        {"each appointment its own rule: the meeting's end leads back to the birthday's mode",
         {{3, L"4:0:/5:2:/"}},
         {{"2026-12-16T00:00:00", "2026-12-17T00:00:00", 0, L"", L"Birthday"}, meeting},
         {{"2026-12-16T00:00:05", 4, true, L"3"},
          {"2026-12-16T10:00:05", 5, true, L"3"},
          {"2026-12-16T11:00:05", 4, true, L"3"},
          {"2026-12-17T00:00:05", 3, false, L"3"}}},
        {"overlapping matching appointments: the mode is left when the last one ends",
         {{3, L"5:-1:/"}},
         {{"2026-12-16T10:00:00", "2026-12-16T12:00:00", 2, L"", L"A"},
          {"2026-12-16T11:00:00", "2026-12-16T13:00:00", 2, L"", L"B"}},
         {{"2026-12-16T10:00:05", 5, true, L"3"},
          {"2026-12-16T11:00:05", 5, true, L"3"},
          {"2026-12-16T12:00:05", 5, true, L"3"},
          {"2026-12-16T13:00:05", 3, false, L"3"}}},
        {"an overlap of another rule: the later one decides while it runs",
         {{3, L"5:2:/4:0:/"}},
         {{"2026-12-16T10:00:00", "2026-12-16T12:00:00", 2, L"", L"Busy"},
          {"2026-12-16T11:00:00", "2026-12-16T13:00:00", 0, L"", L"Free"}},
         {{"2026-12-16T10:00:05", 5, true, L"3"},
          {"2026-12-16T11:00:05", 4, true, L"3"},
          {"2026-12-16T12:00:05", 4, true, L"3"},
          {"2026-12-16T13:00:05", 3, false, L"3"}}},
        {"all of a busy day in one late run: the mode of the present moment",
         {{3, L"4:0:/5:2:/"}},
         {{"2026-12-16T00:00:00", "2026-12-17T00:00:00", 0, L"", L"Birthday"}, meeting},
         {{"2026-12-16T11:30:00", 4, true, L"3"}},
         "2026-12-15T23:00:00"},
        {"an appointment without length runs at no moment",
         {{3, L"5:-1:/"}},
         {{"2026-12-16T10:00:00", "2026-12-16T10:00:00", 2, L"", L"Reminder"}},
         {{"2026-12-16T10:00:05", 3, false, L"-1"}}},
    };
    for (const Scenario& s : scenarios)
        Play(s);
}

// A calendar's mode that no running appointment holds any more is left as its end would have
// left it, and a switch time due then is applied, not only recorded.
TEST(PlanScheduledRun, ACalendarModeThatLostItsAppointmentIsLeft) {
    HostZone zone("Europe/Berlin");
    std::vector<ModeCalendarRules> rules{{3, ParseCalendarRules(L"5:-1:/")}};
    RunInputs in{Moment("2026-12-16T11:59:05"), Moment("2026-12-16T12:00:05")};
    in.rules = rules;
    in.times = SwitchTimes({{2, "1234567:12:00/"}});
    RunPlan plan = PlanScheduledRun({5, true, L"3"}, in);
    EXPECT_TRUE(plan.apply);
    EXPECT_EQ(plan.state, (SwitchState{2, false, L"3"}));
    ASSERT_EQ(plan.steps.size(), 2u);
    EXPECT_EQ(plan.steps[0].cause, SwitchCause::NothingHoldsAnyMore);
    EXPECT_EQ(plan.steps[0].state.current, 3);
    EXPECT_EQ(plan.steps[1].cause, SwitchCause::SwitchTime);

    // A mode the user chose meanwhile, which no rule leads to, stays; only the hold ends.
    in.times.clear();
    plan = PlanScheduledRun({4, true, L"3"}, in);
    EXPECT_FALSE(plan.apply);
    EXPECT_EQ(plan.state, (SwitchState{4, false, L"3"}));
}

}  // namespace

TEST(SwitchTrace, EachStepIsOneLineOfFields) {
    HostZone zone("Europe/Berlin");
    RunInputs inputs;
    inputs.appointments = {{Moment("2026-12-21T09:00:00"), Moment("2026-12-21T09:15:00"), 2,
                            L"Work, Team", L"Stand-up\tdaily\nroom 4 \"B\""}};
    SwitchStep start{Moment("2026-12-21T09:00:05"),
                     SwitchCause::AppointmentStart,
                     0,
                     5,
                     SwitchState{5, true, L"2"},
                     true,
                     CalendarRule{L"5", L"2", L"Work"}};
    EXPECT_EQ(platform::ToUtf8(DescribeSwitchStep(start, inputs)),
              "switch\tms=1797840005000\tat=2026-12-21T09:00:05\tcause=start\tmode=5\tcurrent=5"
              "\thold=1\tback=2\tapplies=1\trule=5:2:Work/\tbusy=2\tcategories=Work, Team"
              "\tsummary=Stand-up daily room 4 \"B\"");
    // A switch time names no rule and no appointment; a time the clocks pass twice has its offset.
    SwitchStep time{Moment("2026-10-25T00:30:05Z"),
                    SwitchCause::SwitchTime,
                    0,
                    3,
                    SwitchState{3, false, L"-1"},
                    true};
    EXPECT_EQ(platform::ToUtf8(DescribeSwitchStep(time, inputs)),
              "switch\tms=1792888205000\tat=2026-10-25T02:30:05+02:00\tcause=time\tmode=3"
              "\tcurrent=3\thold=0\tback=-1\tapplies=1");
}
