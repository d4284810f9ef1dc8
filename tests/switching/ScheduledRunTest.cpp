// The scheduled run: calendar rules and switch times deciding the current mode, in the process
// and as the whole program started by the device at its registered time.
#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <string>
#include <vector>

#include "SwitchingSupport.h"
#include "apply/ApplyMode.h"
#include "support/DeviceTool.h"
#include "support/JournalLines.h"
#include "support/WaitFor.h"
#include "switching/ScheduledRun.h"
#include "switching/SwitchSchedule.h"

using namespace core;
using namespace apply;
using namespace switching;

namespace {

using namespace mxbtest;

// Needs no emulated device: each row hands DueTimeSwitch a clock and a list of modes and compares
// the mode it returns. The clocks stand at second 05, so a match is by minute and not by the exact
// time. For example, days "67" at 10:00 give mode 2 on Saturday the 19th and on Sunday the 20th,
// and nothing on Friday the 18th.
TEST(DueTimeSwitch, TheWeekdayAndTheMinuteOfAnEntry) {
    struct Case {
        const char* now;  // 2026-12-19 is a Saturday, 2026-12-20 a Sunday
        // Each mode number comes with its switch entries, and an entry is three texts in the order
        // days, hour, minute. The days are single digits written together, so "67" means the sixth
        // and the seventh day and not a number.
        std::vector<std::pair<int, std::vector<SwitchEntry>>> modes;
        // An empty optional means that no mode is due, which is a normal answer and not an error.
        std::optional<int> due;
        const char* why;
    };
    const Case cases[] = {
        {"2026-12-19T10:00:05", {{2, {{L"67", L"10", L"00"}}}}, 2, "67 fires on Saturday"},
        {"2026-12-20T10:00:05", {{2, {{L"67", L"10", L"00"}}}}, 2, "67 fires on Sunday"},
        {"2026-12-18T10:00:05",
         {{2, {{L"67", L"10", L"00"}}}},
         std::nullopt,
         "67 does not fire on Friday"},
        {"2026-12-20T10:00:05", {{2, {{L"0", L"10", L"0"}}}}, 2, "0 is Sunday too"},
        {"2026-12-20T10:00:05", {{2, {{L"89", L"10", L"0"}}}}, std::nullopt, "8 and 9 never fire"},
        {"2026-12-20T10:00:05",
         {{2, {{L"", L"10", L"0"}}}},
         std::nullopt,
         "an entry without days never fires"},
        {"2026-12-20T10:00:05",
         {{2, {{L"x7", L"10", L"0"}}}},
         2,
         "a character that is no day is passed over"},
        {"2026-12-19T10:01:05", {{2, {{L"6", L"10", L"00"}}}}, std::nullopt, "another minute"},
        {"2026-12-19T10:00:05",
         {{2, {{L"6", L"10", L"0"}}}},
         2,
         "hour and minute are compared as numbers"},
        {"2026-12-19T10:00:05",
         {{1, {{L"5", L"10", L"00"}}}, {3, {{L"6", L"10", L"0"}}}, {4, {{L"6", L"10", L"00"}}}},
         3,
         "of two modes due in the same minute the lower number wins"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        std::vector<ModeSwitchTimes> modes;
        for (const auto& [mode, entries] : c.modes)
            modes.push_back({mode, entries});
        // The parsed time is dereferenced unchecked, so a clock added to the table has to be a
        // complete local time in the form the other rows use.
        EXPECT_EQ(DueTimeSwitch(*platform::ParseLocalTime(c.now), modes), c.due);
    }
}

// The state a step leaves: the three global keys and the mode applied last.
struct Expected {
    // The mode that is current by the settings. It can differ from the applied mode: in the row
    // about a mode chosen by hand, the key says 4 while 5 is still the mode applied last.
    const wchar_t* defaultMode;
    // The mode to go back to when an appointment ends. A switch time that falls during the
    // appointment changes this key instead of the current mode. It reads "-1" until an appointment
    // has set it and is not cleared at the end, so a number here does not by itself mean that an
    // appointment holds.
    const wchar_t* switchMode;
    // "8" while the calendar's mode holds and "1" otherwise. This key, not SwitchMode, tells the
    // two states apart.
    const wchar_t* switchOption;
    int applied;
};

// One moment of a scenario. The clock is set after the optional action has run, so that action
// still sees the clock of the step before, or the device's starting time in the first step.
struct Step {
    const char* clock;
    Expected after;
    std::function<void()> before = nullptr;  // what a person does before the step
};

// Steps of a scenario share one device, so each expected state builds on the one before it. A rule
// reads mode, busy status, category: with "4:2:Meeting/2:1:/" the tentative meeting does not fit
// the first rule and takes the second, mode 2. A switch time reads days, hour, minute: "3:10:30/"
// is Wednesday at 10:30.
struct Scenario {
    const char* name;
    std::vector<std::pair<int, const wchar_t*>> rules;  // mode, "Calendar Rule"
    std::vector<std::pair<int, const wchar_t*>> times;  // mode, "Switch Time"
    std::string events;                                 // the calendar's VEVENTs
    std::vector<Step> steps;
};

// Uses EXPECT throughout, so one wrong key does not hide the others. The keys are compared as
// text, which is why "-1" and "8" are strings here while the applied mode is a number.
void ExpectState(const Expected& expected) {
    EXPECT_EQ(platform::ToUtf8(GlobalValue(L"DefaultMode")),
              platform::ToUtf8(expected.defaultMode));
    EXPECT_EQ(platform::ToUtf8(GlobalValue(L"SwitchMode")), platform::ToUtf8(expected.switchMode));
    EXPECT_EQ(platform::ToUtf8(GlobalValue(L"SwitchOption")),
              platform::ToUtf8(expected.switchOption));
    EXPECT_EQ(AppliedMode(), expected.applied);
}

// Needs a live SwitchingDevice, because it writes the mode files and the calendar of that device.
// Mode 3 is applied last, once its values are in place, so rows in which nothing switches can
// expect 3 as the applied mode.
void SetUpScenario(const Scenario& s) {
    for (const auto& [mode, value] : s.rules)
        SetModeValue(mode, L"Calendar Rule", value);
    for (const auto& [mode, value] : s.times)
        SetModeValue(mode, L"Switch Time", value);
    // Written even when the scenario has no events, so the device then has a calendar that is
    // empty.
    WriteDeviceCalendar(IcsCalendar(s.events));
    ApplyMode(ModeFilePath(3));  // the first-run mode, applied
}

// Must stay above kScenarios, which copies it during static initialization: objects in one source
// file are initialized in the order of their definitions.
const std::string kMeeting = Events({"DTSTART:20261216T100000\nDTEND:20261216T110000"});

// Wednesday 2026-12-16; mode 3 is current at first.
const Scenario kScenarios[] = {
    {"an appointment's start leads to the rule's mode and its end back",
     {{3, L"5:-1:/"}},
     {},
     kMeeting,
     {{"2026-12-16T10:00:05", {L"5", L"3", L"8", 5}},
      {"2026-12-16T11:00:05", {L"3", L"3", L"1", 3}}}},
    {"a time switch while the appointment holds is recorded and brought at its end",
     {{3, L"5:-1:/"}},
     {{2, L"3:10:30/"}},
     kMeeting,
     {{"2026-12-16T10:00:05", {L"5", L"3", L"8", 5}},
      {"2026-12-16T10:30:05", {L"5", L"2", L"8", 5}},
      {"2026-12-16T11:00:05", {L"2", L"3", L"1", 2}}}},
    {"a time switch without an appointment applies its mode and leaves the other keys",
     {},
     {{2, L"3:10:30/"}, {4, L"4:10:30/"}},
     {},
     {{"2026-12-16T10:30:05", {L"2", L"-1", L"1", 2}}}},
    {"an end as the next appointment starts leads back and then on",
     {{3, L"4:-1:Travel/5:-1:/"}},
     {},
     Events({"DTSTART:20261216T100000\nDTEND:20261216T110000",
             "DTSTART:20261216T110000\nDTEND:20261216T120000\nCATEGORIES:Travel"}),
     {{"2026-12-16T10:00:05", {L"5", L"3", L"8", 5}},
      {"2026-12-16T11:00:05", {L"4", L"3", L"8", 4}}}},
    {"a conference that began days ago still switches back at its end",
     {{3, L"5:-1:/"}},
     {},
     Events({"DTSTART:20261214T090000\nDTEND:20261216T170000"}),
     {{"2026-12-16T17:00:05",
       {L"3", L"3", L"1", 3},
       [] {
           // No run is played at the start on the 14th, so the state it would have left is built
           // by hand: mode 5 current, 3 to go back to, the hold on, and 5 really applied. Without
           // that last call the step could not show that the end brings mode 3 back.
           SetGlobalValue(L"DefaultMode", L"5");
           SetGlobalValue(L"SwitchMode", L"3");
           SetGlobalValue(L"SwitchOption", L"8");
           ApplyMode(ModeFilePath(5));
       }}}},
    {"a mode chosen by hand during the appointment stays at its end, and the hold ends",
     {{3, L"5:-1:/"}},
     {},
     kMeeting,
     {{"2026-12-16T10:00:05", {L"5", L"3", L"8", 5}},
      {"2026-12-16T11:00:05",
       {L"4", L"3", L"1", 5},
       [] { SetGlobalValue(L"DefaultMode", L"4"); }}}},
    {"an appointment that starts while another runs is not acted on at its start",
     {{3, L"5:-1:/"}, {5, L"4:-1:Late/"}},
     {},
     Events({"DTSTART:20261216T100000\nDTEND:20261216T120000",
             "DTSTART:20261216T110000\nDTEND:20261216T113000\nCATEGORIES:Late"}),
     {{"2026-12-16T10:00:05", {L"5", L"3", L"8", 5}},
      {"2026-12-16T11:00:05", {L"5", L"3", L"8", 5}}}},
    {"busy status and category select the rule",
     {{3, L"4:2:Meeting/2:1:/"}},
     {},
     Events({"DTSTART:20261216T100000\nDTEND:20261216T110000\nSTATUS:TENTATIVE\n"
             "CATEGORIES:Meeting"}),
     {{"2026-12-16T10:00:05", {L"2", L"3", L"8", 2}}}},
    {"SwitchCalendar 0 turns the calendar step off",
     {{3, L"5:-1:/"}},
     {},
     kMeeting,
     {{"2026-12-16T10:00:05",
       {L"3", L"-1", L"1", 3},
       [] { SetGlobalValue(L"SwitchCalendar", L"0"); }}}},
    {"SwitchTime 0 turns the time step off",
     {},
     {{2, L"3:10:30/"}},
     {},
     {{"2026-12-16T10:30:05",
       {L"3", L"-1", L"1", 3},
       [] { SetGlobalValue(L"SwitchTime", L"0"); }}}},
};

// Calls the scheduled run directly in this process, so only the switching is checked here and not
// the registering or starting of runs. Every scenario gets a device of its own, which keeps modes
// and keys from leaking into the next one.
TEST(ScheduledRun, CalendarRulesThenSwitchTimes) {
    for (const Scenario& s : kScenarios) {
        SCOPED_TRACE(s.name);
        SwitchingDevice device("2026-12-16T09:00:00");
        SetUpScenario(s);
        for (const Step& step : s.steps) {
            SCOPED_TRACE(step.clock);
            if (step.before)
                step.before();
            SetDeviceClock(step.clock);
            RunScheduledSwitches(ReadSwitchTimes());
            ExpectState(step.after);
        }
    }
}

// The whole program as the device starts it, at each step's clock: a run acts on everything that
// fell due since the run before.
void PlayOnTheDevice(const Scenario& s) {
    // The device starts at 06:00, ahead of the earliest step of the scenarios played here, so the
    // clock only moves forward.
    SCOPED_TRACE(s.name);
    SwitchingDevice device("2026-12-16T06:00:00");
    SetUpScenario(s);
    for (const Step& step : s.steps) {
        SCOPED_TRACE(step.clock);
        if (step.before)
            step.before();
        SetDeviceClock(step.clock);
        RunResult run = RunProgram({"AppRunAtTime"});
        // A failed assertion leaves this function only, so the caller's loop still plays the
        // remaining scenarios.
        ASSERT_EQ(run.exitCode, 0) << run.err;
        ExpectState(step.after);
    }
}

// No lost end leaves the phone in a meeting's mode: an appointment without length switches
// nothing, and a calendar's mode whose appointment is gone (ended while no run came, cancelled,
// deleted) is left by the next run, which applies the switch time then due as well.
TEST(ScheduledRun, NoLostEndLeavesTheMeetingsMode) {
    const std::vector<std::pair<int, const wchar_t*>> rules{{3, L"5:-1:/"}};
    // The noon switch time shows whether the hold is really over. While SwitchOption is "8" a
    // switch time only changes SwitchMode, so seeing mode 2 current and applied after 12:00 means
    // the meeting's mode has been left.
    const std::vector<std::pair<int, const wchar_t*>> noon{{2, L"1234567:12:00/"}};
    const Scenario scenarios[] = {
        {"an event without DTEND",
         rules,
         noon,
         Events({"DTSTART:20261216T100000"}),
         {{"2026-12-16T10:00:05", {L"3", L"-1", L"1", 3}},
          {"2026-12-16T12:00:05", {L"2", L"-1", L"1", 2}},
          {"2026-12-17T12:00:05", {L"2", L"-1", L"1", 2}}}},
        {"DTEND equal to DTSTART",
         rules,
         noon,
         Events({"DTSTART:20261216T100000\nDTEND:20261216T100000"}),
         {{"2026-12-16T10:00:05", {L"3", L"-1", L"1", 3}},
          {"2026-12-16T12:00:05", {L"2", L"-1", L"1", 2}}}},
        {"shorter than a minute: its end at its own second",
         rules,
         noon,
         Events({"DTSTART:20261216T100000\nDTEND:20261216T100030"}),
         {{"2026-12-16T10:00:05", {L"5", L"3", L"8", 5}},
          {"2026-12-16T10:00:30", {L"3", L"3", L"1", 3}},
          {"2026-12-16T12:00:05", {L"2", L"3", L"1", 2}}}},
        {"its end passed while the phone was off",
         rules,
         noon,
         kMeeting,
         {{"2026-12-16T10:00:05", {L"5", L"3", L"8", 5}},
          {"2026-12-16T11:30:00", {L"3", L"3", L"1", 3}},
          {"2026-12-16T12:00:05", {L"2", L"3", L"1", 2}}}},
        {"cancelled while it runs",
         rules,
         noon,
         kMeeting,
         {{"2026-12-16T10:00:05", {L"5", L"3", L"8", 5}},
          {"2026-12-16T12:00:05",
           {L"2", L"3", L"1", 2},
           [] {
               // Start and end stay the same and only the status changes, so it must be the
               // cancellation that ends the hold. The single run at 12:00:05 then both leaves mode
               // 5 and applies the noon switch to mode 2.
               WriteDeviceCalendar(IcsCalendar(
                   Events({"DTSTART:20261216T100000\nDTEND:20261216T110000\nSTATUS:CANCELLED"})));
           }}}},
        {"deleted while it runs",
         rules,
         noon,
         kMeeting,
         {{"2026-12-16T10:00:05", {L"5", L"3", L"8", 5}},
          {"2026-12-16T12:00:05",
           {L"2", L"3", L"1", 2},
           [] { WriteDeviceCalendar(IcsCalendar("")); }}}},
        {"a calendar's mode left over with no appointment at all",
         rules,
         noon,
         "",
         {{"2026-12-16T12:00:05",
           {L"2", L"3", L"1", 2},
           [] {
               // Builds the state of a running appointment by hand while the calendar is empty, so
               // nothing in the calendar can tell the run when to leave mode 5.
               SetGlobalValue(L"DefaultMode", L"5");
               SetGlobalValue(L"SwitchMode", L"3");
               SetGlobalValue(L"SwitchOption", L"8");
               ApplyMode(ModeFilePath(5));
           }}}},
    };
    for (const Scenario& s : scenarios)
        PlayOnTheDevice(s);
}

// A run that comes late brings the phone into the mode it would be in had every start come on
// time: the latest switch time due since the last run, and the calendar's state of the present
// moment.
TEST(ScheduledRun, ALateRunMakesUpWhatWasDue) {
    const std::vector<std::pair<int, const wchar_t*>> times{{4, L"1234567:07:00/"},
                                                            {2, L"1234567:07:30/"}};
    // In the second scenario only mode 2 has a calendar rule. Mode 5 with 2 to go back to is
    // therefore reached only if the missed 07:30 switch counts before the appointment of 07:40. In
    // the last one, Saturday's run finds several missed times, and Friday 22:00 is the latest, so
    // mode 4 wins over mode 2 of Friday 07:30.
    const Scenario scenarios[] = {
        {"the phone was off at 07:30",
         {},
         times,
         "",
         {{"2026-12-16T07:00:05", {L"4", L"-1", L"1", 4}},
          {"2026-12-16T07:45:00", {L"2", L"-1", L"1", 2}}}},
        {"and an appointment began at 07:40",
         {{2, L"5:-1:/"}},
         times,
         Events({"DTSTART:20261216T074000\nDTEND:20261216T083000"}),
         {{"2026-12-16T07:00:05", {L"4", L"-1", L"1", 4}},
          {"2026-12-16T07:45:00", {L"5", L"2", L"8", 5}},
          {"2026-12-16T08:30:05", {L"2", L"2", L"1", 2}}}},
        {"an appointment that began and ended while the phone was off changes nothing",
         {{2, L"5:-1:/"}},
         times,
         Events({"DTSTART:20261216T073500\nDTEND:20261216T074000"}),
         {{"2026-12-16T07:00:05", {L"4", L"-1", L"1", 4}},
          {"2026-12-16T07:45:00", {L"2", L"2", L"1", 2}}}},
        {"the first start on a fresh phone registered the switch and switched nothing",
         {},
         {{2, L"1234567:07:30/"}},
         "",
         {{"2026-12-16T07:45:00",
           {L"2", L"-1", L"1", 2},
           [] {
               // Ten seconds before the switch time the program only registers its next run. The
               // step then moves the clock to 07:45, and that run has to find 07:30 due although
               // no scheduled run came before it.
               SetDeviceClock("2026-12-16T07:29:50");
               ASSERT_EQ(RunProgram({"ReSchedule"}).exitCode, 0);
           }}}},
        {"the first run on a fresh phone switched nothing",
         {},
         {{2, L"1234567:07:30/"}},
         "",
         {{"2026-12-16T07:00:05", {L"3", L"-1", L"1", 3}},
          {"2026-12-16T07:45:00", {L"2", L"-1", L"1", 2}}}},
        {"off for days: only the latest switch time counts",
         {},
         {{2, L"12345:07:30/"}, {4, L"1234567:22:00/"}},
         "",
         {{"2026-12-16T07:30:05", {L"2", L"-1", L"1", 2}},
          {"2026-12-19T10:00:00", {L"4", L"-1", L"1", 4}}}},
    };
    for (const Scenario& s : scenarios)
        PlayOnTheDevice(s);
}

// A calendar change that removes the appointment a calendar's mode stands on registers the next
// run at once (the watcher calls ScheduleNextSwitch on the change notice), and the device's start
// of it leaves the meeting's mode.
TEST(ScheduledRun, AnAppointmentDeletedWhileItRunsIsLeftAtOnce) {
    SwitchingDevice device("2026-12-16T09:00:00");
    // The scenario has no steps, because the calendar has to change between the runs and they are
    // played by hand below.
    SetUpScenario({"", {{3, L"5:-1:/"}}, {}, kMeeting, {}});
    SetDeviceClock("2026-12-16T10:00:05");
    ASSERT_EQ(RunProgram({"AppRunAtTime"}).exitCode, 0);
    ExpectState({L"5", L"3", L"8", 5});
    // The run is registered five seconds after the appointment's end at 11:00.
    EXPECT_EQ(PendingStart(), "2026-12-16T11:00:05");

    SetDeviceClock("2026-12-16T10:20:00");
    WriteDeviceCalendar(IcsCalendar(""));
    // Stands in for the watcher, which is not running in this test.
    ScheduleNextSwitch();
    // These times have a fixed width with the largest unit first, so comparing them as text orders
    // them by time. One second of leeway is allowed after 10:20:00.
    EXPECT_LE(PendingStart(), "2026-12-16T10:20:01") << "due now";
    RunResult fired = Tool({"fire"});
    ASSERT_EQ(fired.exitCode, 0) << fired.err;
    ExpectState({L"3", L"3", L"1", 3});
    EXPECT_GT(PendingStart(), "2026-12-17T00:00:00") << "nothing more today";
}

// The whole road: the program registers its next run, the device starts it at that time
// (mxbdevice fire sets the clock to it), and each run registers the one after.
TEST(ScheduledRun, TheDeviceStartsTheProgramAtEachRegisteredTime) {
    // Only scenarios without a "before" action fit here, since this loop does not call it. Their
    // clocks must also be exactly the times the program registers, five seconds past the minute.
    for (const Scenario* s : {&kScenarios[0], &kScenarios[1]}) {
        SCOPED_TRACE(s->name);
        SwitchingDevice device("2026-12-16T09:00:00");
        SetUpScenario(*s);
        ASSERT_EQ(RunProgram({"ReSchedule"}).exitCode, 0);
        for (const Step& step : s->steps) {
            SCOPED_TRACE(step.clock);
            // Checked before the tool fires, because firing uses up this start and the run
            // registers another. For the first scenario the starts are 10:00:05 and then 11:00:05.
            EXPECT_EQ(PendingStart(), step.clock);
            RunResult fired = Tool({"fire"});
            ASSERT_EQ(fired.exitCode, 0) << fired.err;
            EXPECT_NE(fired.out.find("ended"), std::string::npos) << fired.out;
            ExpectState(step.after);
        }
        EXPECT_GT(PendingStart(), s->steps.back().clock) << "each run registers the next";
    }
}

// A scheduled run and "SetMode" at the same moment, as two processes, round after round: neither
// save puts back what the other wrote, so the run's moment is kept and the user's mode, chosen
// at the switch time, stands; the next run switches nothing again.
TEST(ScheduledRun, ARunAndSetModeAtTheSameMomentLeaveTheUsersMode) {
    SwitchingDevice device("2026-12-16T10:00:00");
    // The round number becomes the minute of the hour, so this must not exceed 60.
    constexpr int kRounds = 40;
    // Pads to two digits because the result goes into a clock text: round 7 gives "07".
    auto minute = [](int round) {
        return std::string(round < 10 ? "0" : "") + std::to_string(round);
    };
    std::wstring times;
    // Gives mode 2 a switch time in every round's minute, so each scheduled run has a switch to
    // make that competes with the user's choice of mode 4.
    for (int round = 0; round < kRounds; ++round)
        times += L"1234567:10:" + platform::FromUtf8(minute(round)) + L"/";
    SetModeValue(2, L"Switch Time", times);
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        const std::string at = "2026-12-16T10:" + minute(round);
        SetDeviceClock((at + ":05").c_str());
        // The async policy forces a thread of its own. With the default policy the run could be
        // put off until get() is called, and the two processes would then not overlap.
        auto run = std::async(std::launch::async, [] { return RunProgram({"AppRunAtTime"}); });
        RunResult chosen = RunProgram({"SetMode", "4"});
        // Waits for the scheduled run as well, so both processes have finished before the keys are
        // read.
        ASSERT_EQ(run.get().exitCode, 0);
        ASSERT_EQ(chosen.exitCode, 0) << chosen.err;
        ASSERT_EQ(GlobalValue(L"DefaultMode"), L"4");
        ASSERT_EQ(AppliedMode(), 4);
        // Still the same minute, so the entry for mode 2 matches the clock again. Only the
        // remembered moment of the run before keeps it from switching a second time.
        SetDeviceClock((at + ":30").c_str());
        ASSERT_EQ(RunProgram({"AppRunAtTime"}).exitCode, 0);
        ASSERT_EQ(GlobalValue(L"DefaultMode"), L"4") << "the switch time acted twice";
        ASSERT_EQ(AppliedMode(), 4);
    }
}

// Nothing here fires the start by hand: the runtime process has to notice the time and launch the
// program. The start is registered before the runtime comes up, so it must also pick up one that
// already exists.
TEST(ScheduledRun, WithTheRuntimeRunningASwitchTimeHappensByItself) {
    SwitchingDevice device("2026-12-16T18:00:00");
    SetModeValue(2, L"Switch Time", L"3:18:02/");
    ASSERT_EQ(RunProgram({"ReSchedule"}).exitCode, 0);
    ASSERT_EQ(PendingStart(), "2026-12-16T18:02:05");
    Background runtime({"run"});
    // Two minutes pass; the runtime looks at the clock by itself.
    SetDeviceClock("2026-12-16T18:02:03");
    ASSERT_TRUE(WaitFor([] { return GlobalValue(L"DefaultMode") == L"2"; }));
    // The next start is expected on Thursday although the entry names only Wednesday, so a
    // registered start does not always bring a switch. Waiting for it also lets the run get past
    // its switching before the applied mode is read.
    EXPECT_TRUE(WaitFor([] { return PendingStart() == "2026-12-17T18:02:05"; }));
    EXPECT_EQ(AppliedMode(), 2);
    // The process id ties the launch to the runtime, so the ReSchedule run that this test started
    // itself cannot satisfy the check.
    EXPECT_TRUE(JournalHas("CreateProcessW",
                           "\\Program Files\\MXBTools\\MXBTools.exe \"AppRunAtTime\"",
                           runtime.Pid()));
    EXPECT_EQ(runtime.Stop(), 0);
}

}  // namespace
