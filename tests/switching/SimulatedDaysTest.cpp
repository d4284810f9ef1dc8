// Simulated days on the emulated phone, in four time zones: the program registers its runs, the
// device starts each at its time (mxbdevice fire jumps the clock there), the phone is switched
// off for an hour and on again (the runtime starts what it missed at once), a call comes while a
// switch happens; at every run the mode in force is compared with what the rules and switch times
// say for that moment. Each zone is a test of its own, so they run side by side.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SwitchingSupport.h"
#include "apply/ApplyMode.h"
#include "platform/telephony/Calls.h"
#include "support/DeviceTool.h"
#include "support/WaitFor.h"

using namespace core;
using namespace apply;

namespace {

using namespace mxbtest;

// The state at a run: when the device started it (its local time, with the UTC offset where that
// time occurs twice) and what it left.
struct StartedRun {
    std::string at;
    int mode;                   // "DefaultMode", and the mode the device was set to last
    const wchar_t* option;      // "SwitchOption"
    const wchar_t* switchMode;  // "SwitchMode"
};

// A zone and its nights of changing clocks, with the runs they give the scenarios below.
struct Zone {
    const char* name;
    const char* day;  // a day without a change of the clocks, YYYYMMDD
    // The night the clocks go forward: the clock before it, the skipped wall time of a switch
    // time, the holiday's day (YYYYMMDD), and the runs.
    const char* springClock;
    const char* skipped;
    const char* springDay;
    std::vector<StartedRun> spring;
    // The night they go back: the clock before it, the wall time they pass twice, an appointment
    // of the second pass in UTC (start, end), and the runs.
    const char* fallClock;
    const char* twice;
    const char* secondStart;
    const char* secondEnd;
    std::vector<StartedRun> fall;
};

std::ostream& operator<<(std::ostream& out, const Zone& zone) {
    return out << zone.name;
}

// A floating appointment of a day: HHMM to HHMM, busy status and category.
std::string At(const std::string& day, const char* from, const char* to, const char* busy,
               const char* category, const char* summary) {
    std::string e = "SUMMARY:" + std::string(summary) + "\nDTSTART:" + day + "T" + from + "00";
    if (to)
        e += "\nDTEND:" + day + "T" + to + "00";
    return e + "\nX-MICROSOFT-CDO-BUSYSTATUS:" + busy + "\nCATEGORIES:" + category;
}

// The local date of a day YYYYMMDD, days later, as YYYY-MM-DDT.
std::string DateOf(const std::string& day, int later = 0) {
    SYSTEMTIME t = *platform::ParseLocalTime(day.substr(0, 4) + "-" + day.substr(4, 2) + "-" +
                                             day.substr(6, 2) + "T12:00:00");
    FILETIME ft{};
    SystemTimeToFileTime(&t, &ft);
    ft = platform::MakeFileTime(platform::FileTimeValue(ft) +
                                static_cast<ULONGLONG>(later) * 864000000000ULL);
    FileTimeToSystemTime(&ft, &t);
    return platform::FormatLocalTime(t).substr(0, 11);
}

void Expect(const StartedRun& expected) {
    EXPECT_EQ(platform::ToUtf8(GlobalValue(L"DefaultMode")), std::to_string(expected.mode));
    EXPECT_EQ(AppliedMode(), expected.mode) << "the mode in force";
    EXPECT_EQ(platform::ToUtf8(GlobalValue(L"SwitchOption")), platform::ToUtf8(expected.option));
    EXPECT_EQ(platform::ToUtf8(GlobalValue(L"SwitchMode")), platform::ToUtf8(expected.switchMode));
}

// The device starts the pending run (the clock jumps to it); the run must be the expected one.
void Fire(const StartedRun& expected) {
    SCOPED_TRACE(expected.at);
    RunResult fired = Tool({"fire"});
    ASSERT_EQ(fired.exitCode, 0) << fired.err;
    EXPECT_EQ(fired.out.substr(0, fired.out.find(": started")), expected.at) << fired.out;
    Expect(expected);
}

class SimulatedDays : public ::testing::TestWithParam<Zone> {
  protected:
    // A fresh phone in the zone, mode 3 current, the clock at `clock`.
    void SwitchOn(const char* clock) {
        device_.reset();
        device_.emplace(clock, platform::DeviceProfile{}, GetParam().name);
        ApplyMode(ModeFilePath(3));
    }

    std::optional<SwitchingDevice> device_;
};

// A working day: back-to-back, nested and overlapping meetings, a reminder without an end, a
// call while a meeting ends, and the phone off for an hour while a meeting begins.
TEST_P(SimulatedDays, AWorkingDay) {
    const std::string day = GetParam().day;
    const std::string date =
        day.substr(0, 4) + "-" + day.substr(4, 2) + "-" + day.substr(6, 2) + "T";
    SwitchOn((date + "06:00:00").c_str());
    SetModeValue(2, L"Switch Time", L"1234567:07:30/");
    SetModeValue(4, L"Switch Time", L"1234567:21:00/");
    SetModeValue(2, L"Calendar Rule", L"5:2:Meeting/1:0:/");
    // The headset is for calls in the day's modes.
    SetModeValue(2, L"BT State", L"5");
    SetModeValue(5, L"BT State", L"5");
    SetGlobalValue(L"WatchPhone", L"1");
    WriteDeviceCalendar(IcsCalendar(Events({
        At(day, "0900", "0915", "BUSY", "Meeting", "Standup"),
        At(day, "1000", "1200", "BUSY", "Meeting", "Workshop"),
        At(day, "1100", "1130", "BUSY", "Meeting", "Review"),
        At(day, "1200", "1230", "FREE", "Lunch", "Lunch talk"),
        At(day, "1300", "1400", "FREE", "Focus", "Focus"),
        At(day, "1330", "1430", "BUSY", "Meeting", "Call"),
        At(day, "1500", nullptr, "BUSY", "Meeting", "Reminder"),
        At(day, "1600", "1700", "BUSY", "Meeting", "Team"),
    })));
    // The first start of the program becomes the watcher, with the call monitor.
    RunResult watcher = Tool({"start", "--wait", "MXBTools", "ReSchedule"});
    ASSERT_EQ(watcher.exitCode, 0) << watcher.err;
    ASSERT_TRUE(WaitFor([] { return !platform::LineMonitors().empty(); }));

    auto run = [&](const char* time, int mode, const wchar_t* option, const wchar_t* back) {
        Fire({date + time, mode, option, back});
    };
    run("07:30:05", 2, L"1", L"-1");
    run("09:00:05", 5, L"8", L"2");
    // A call during the standup: the headset comes on, and stays on when the standup's end brings
    // mode 2, which also wants it for calls.
    ASSERT_TRUE(platform::RaiseIncomingCall(L"5550100").ok());
    ASSERT_TRUE(WaitFor([] { return PlatformStack() == "connectable"; })) << PlatformStack();
    run("09:15:05", 2, L"1", L"2");
    EXPECT_EQ(PlatformStack(), "connectable") << "the call goes on";
    ASSERT_TRUE(platform::HangUpCalls().ok());
    EXPECT_TRUE(WaitFor([] { return PlatformStack() == "off"; })) << PlatformStack();
    run("10:00:05", 5, L"8", L"2");
    run("11:00:05", 5, L"8", L"2");  // the review inside the workshop
    run("11:30:05", 5, L"8", L"2");
    run("12:00:05", 1, L"8", L"2");  // the workshop ends as the free lunch talk begins
    run("12:30:05", 2, L"1", L"2");
    run("13:00:05", 1, L"8", L"2");
    run("13:30:05", 5, L"8", L"2");  // the call over the focus time: the later one decides
    run("14:00:05", 5, L"8", L"2");
    run("14:30:05", 2, L"1", L"2");
    // The reminder at 15:00 has no length: nothing is registered for it.
    EXPECT_EQ(PendingStart(), date + "16:00:05");

    // The phone is off from 15:50 to 16:50; switched on, it starts the run it missed at once.
    SetDeviceClock((date + "16:50:00").c_str());
    {
        Background runtime({"run"});
        ASSERT_TRUE(WaitFor([&] { return PendingStart() == date + "17:00:05"; })) << PendingStart();
        Expect({"", 5, L"8", L"2"});
        EXPECT_EQ(runtime.Stop(), 0);
    }
    run("17:00:05", 2, L"1", L"2");
    run("21:00:05", 4, L"1", L"2");
    EXPECT_EQ(Tool({"send", "MXBWnd", "WM_CLOSE"}).exitCode, 0);
    EXPECT_TRUE(WaitFor([] { return WindowOwner(L"MXBWnd") == 0; }));
}

// A mode the user chose stands until the next switch time: nothing that fell due before it, or
// while switching was off, is made up over it, and a switch time added later is due at its next
// occurrence.
TEST_P(SimulatedDays, TheUsersChoiceStands) {
    const std::string day = DateOf(GetParam().day), next = DateOf(GetParam().day, 1);
    SwitchOn((day + "21:00:00").c_str());
    SetModeValue(2, L"Switch Time", L"1234567:07:30/");
    SetModeValue(4, L"Switch Time", L"1234567:22:00/");
    ASSERT_EQ(RunProgram({"ReSchedule"}).exitCode, 0);
    Fire({day + "22:00:05", 4, L"1", L"-1"});

    // Switch times off: the run at 07:30 passes its switch over.
    SetGlobalValue(L"SwitchTime", L"0");
    Fire({next + "07:30:05", 4, L"1", L"-1"});
    auto at = [&](const char* time, const std::vector<std::string>& words) {
        SetDeviceClock((next + time).c_str());
        RunResult run = RunProgram(words);
        ASSERT_EQ(run.exitCode, 0) << run.err;
    };
    at("09:00:00", {"SetMode", "1"});
    // Switch times on again: the 07:30 that the user overruled is not replayed.
    SetGlobalValue(L"SwitchTime", L"1");
    at("10:00:00", {"ReSchedule"});
    EXPECT_EQ(PendingStart(), next + "22:00:05");
    Expect({"", 1, L"1", L"-1"});

    // A switch time of 09:00, added after the user chose mode 5, is due tomorrow.
    at("10:15:00", {"SetMode", "5"});
    SetModeValue(3, L"Switch Time", L"1234567:09:00/");
    at("10:30:00", {"ReSchedule"});
    EXPECT_EQ(PendingStart(), next + "22:00:05");
    Expect({"", 5, L"1", L"-1"});
    Fire({next + "22:00:05", 4, L"1", L"-1"});
    Fire({DateOf(GetParam().day, 2) + "07:30:05", 2, L"1", L"-1"});
    Fire({DateOf(GetParam().day, 2) + "09:00:05", 3, L"1", L"-1"});
}

// An appointment switches at its start; at its end the phone goes back to the mode it would be
// in had that appointment never been. An out-of-office day that began in Mute, whose rules do not
// match it, switched nothing and has no say when a stand-up in Quiet's time ends, although
// Quiet's rules lead from it to Mute.
TEST_P(SimulatedDays, AnAppointmentActsAtItsOwnStartAndEnd) {
    const std::string day = GetParam().day, date = DateOf(day), before = DateOf(day, -1);
    SwitchOn((before + "23:00:00").c_str());
    SetModeValue(2, L"Switch Time", L"1234567:07:30/");
    SetModeValue(3, L"Switch Time", L"1234567:18:00/");
    SetModeValue(2, L"Calendar Rule", L"5:2:/1:3:/");
    WriteDeviceCalendar(IcsCalendar(Events({
        "SUMMARY:Away\nDTSTART;VALUE=DATE:" + day + "\nX-MICROSOFT-CDO-BUSYSTATUS:OOF",
        At(day, "0900", "0915", "BUSY", "Meeting", "Standup"),
    })));
    ASSERT_EQ(RunProgram({"SetMode", "1"}).exitCode, 0);
    ASSERT_EQ(RunProgram({"ReSchedule"}).exitCode, 0);
    Fire({date + "00:00:05", 1, L"1", L"-1"});  // Mute has no rules
    Fire({date + "07:30:05", 2, L"1", L"-1"});
    Fire({date + "09:00:05", 5, L"8", L"2"});
    Fire({date + "09:15:05", 2, L"1", L"2"});
    Fire({date + "18:00:05", 3, L"1", L"2"});
}

// The night the clocks go forward: an all-day holiday (free) begins at the day's first moment,
// and a switch time in the skipped hour is due when the clocks jump.
TEST_P(SimulatedDays, TheNightTheClocksGoForward) {
    const Zone& zone = GetParam();
    SwitchOn(zone.springClock);
    std::wstring skipped = platform::FromUtf8(zone.skipped);
    SetModeValue(2, L"Switch Time", L"1234567:" + skipped + L"/");
    SetModeValue(3, L"Calendar Rule", L"1:0:Holiday/");
    SetModeValue(2, L"Calendar Rule", L"1:0:Holiday/");
    WriteDeviceCalendar(
        IcsCalendar(Events({std::string("SUMMARY:Holiday\nDTSTART;VALUE=DATE:") + zone.springDay +
                            "\nTRANSP:TRANSPARENT\nCATEGORIES:Holiday"})));
    ASSERT_EQ(RunProgram({"ReSchedule"}).exitCode, 0);
    for (const StartedRun& expected : zone.spring)
        Fire(expected);
}

// The night the clocks go back: a switch time they pass twice happens once, at its first pass,
// and an appointment of the second pass begins and ends at its own moments.
TEST_P(SimulatedDays, TheNightTheClocksGoBack) {
    const Zone& zone = GetParam();
    SwitchOn(zone.fallClock);
    SetModeValue(4, L"Switch Time", L"1234567:" + platform::FromUtf8(zone.twice) + L"/");
    SetModeValue(4, L"Calendar Rule", L"5:2:/");
    WriteDeviceCalendar(IcsCalendar(Events({std::string("SUMMARY:Late call\nDTSTART:") +
                                            zone.secondStart + "\nDTEND:" + zone.secondEnd})));
    ASSERT_EQ(RunProgram({"ReSchedule"}).exitCode, 0);
    for (const StartedRun& expected : zone.fall)
        Fire(expected);
}

const Zone kZones[] = {
    {"Europe/Berlin",
     "20270615",
     "2027-03-27T22:00:00",
     "02:30",
     "20270328",
     {{"2027-03-28T00:00:05", 1, L"8", L"3"},
      {"2027-03-28T03:00:00", 1, L"8",
       L"2"},  // the switch time is recorded while the holiday holds
      {"2027-03-29T00:00:05", 2, L"1", L"2"},  // back by the rule of mode 2, the first to hold it
      {"2027-03-29T02:30:05", 2, L"1", L"2"}},
     "2027-10-30T22:00:00",
     "02:30",
     "20271031T011500Z",
     "20271031T014500Z",
     {{"2027-10-31T02:30:05+02:00", 4, L"1", L"-1"},
      {"2027-10-31T02:15:05+01:00", 5, L"8", L"4"},
      {"2027-10-31T02:45:05+01:00", 4, L"1", L"4"},
      {"2027-11-01T02:30:05", 4, L"1", L"4"}}},
    {"America/New_York",
     "20270615",
     "2027-03-13T22:00:00",
     "02:30",
     "20270314",
     {{"2027-03-14T00:00:05", 1, L"8", L"3"},
      {"2027-03-14T03:00:00", 1, L"8", L"2"},
      {"2027-03-15T00:00:05", 2, L"1", L"2"},
      {"2027-03-15T02:30:05", 2, L"1", L"2"}},
     "2027-11-06T22:00:00",
     "01:30",
     "20271107T061500Z",
     "20271107T064500Z",
     {{"2027-11-07T01:30:05-04:00", 4, L"1", L"-1"},
      {"2027-11-07T01:15:05-05:00", 5, L"8", L"4"},
      {"2027-11-07T01:45:05-05:00", 4, L"1", L"4"},
      {"2027-11-08T01:30:05", 4, L"1", L"4"}}},
    // Half an hour forward at 02:00 and back at 02:00.
    {"Australia/Lord_Howe",
     "20270615",
     "2027-10-02T22:00:00",
     "02:15",
     "20271003",
     {{"2027-10-03T00:00:05", 1, L"8", L"3"},
      {"2027-10-03T02:30:00", 1, L"8", L"2"},
      {"2027-10-04T00:00:05", 2, L"1", L"2"},
      {"2027-10-04T02:15:05", 2, L"1", L"2"}},
     "2027-04-03T22:00:00",
     "01:45",
     "20270403T150500Z",
     "20270403T152500Z",
     {{"2027-04-04T01:45:05+11:00", 4, L"1", L"-1"},
      {"2027-04-04T01:35:05+10:30", 5, L"8", L"4"},
      {"2027-04-04T01:55:05+10:30", 4, L"1", L"4"},
      {"2027-04-05T01:45:05", 4, L"1", L"4"}}},
    // Midnight is skipped: the holiday begins when the clocks jump to 01:00, the moment the switch
    // time of the skipped hour is due too (the calendar's mode holds, the switch is recorded);
    // the clocks go back from midnight to 23:00.
    {"Africa/Cairo",
     "20270615",
     "2027-04-29T22:00:00",
     "00:30",
     "20270430",
     {{"2027-04-30T01:00:00", 1, L"8", L"2"},
      {"2027-05-01T00:00:05", 2, L"1", L"2"},
      {"2027-05-01T00:30:05", 2, L"1", L"2"}},
     "2027-10-28T20:00:00",
     "23:30",
     "20271028T211500Z",
     "20271028T214500Z",
     {{"2027-10-28T23:30:05+03:00", 4, L"1", L"-1"},
      {"2027-10-28T23:15:05+02:00", 5, L"8", L"4"},
      {"2027-10-28T23:45:05+02:00", 4, L"1", L"4"},
      {"2027-10-29T23:30:05", 4, L"1", L"4"}}},
};

// A move to another zone, changed on the phone: what fell due before it in the old zone stays as
// it was, the next switch is registered again in the new zone, and floating appointments are
// local to the zone in force when they come.
struct Move {
    const char* from;
    const char* to;
    const char* day;    // YYYYMMDD, without a change of the clocks in either zone
    const char* clock;  // the move, in the old zone's local time on the day (the day's 00:00 is 0)
    const char* pending;  // the start registered after it, in the new zone
    std::vector<StartedRun> runs;
};

std::ostream& operator<<(std::ostream& out, const Move& move) {
    return out << move.from << " to " << move.to;
}

class ZoneMoves : public ::testing::TestWithParam<Move> {};

TEST_P(ZoneMoves, TheNextSwitchIsRegisteredInTheNewZone) {
    const Move& move = GetParam();
    const std::string day = move.day, next = DateOf(day, 1);
    SwitchingDevice device((DateOf(day) + "06:00:00").c_str(), {}, move.from);
    ApplyMode(ModeFilePath(3));
    SetModeValue(2, L"Switch Time", L"1234567:07:30/");
    SetModeValue(1, L"Switch Time", L"1234567:18:00/");
    SetModeValue(4, L"Switch Time", L"1234567:22:00/");
    SetModeValue(2, L"Calendar Rule", L"5:2:/");
    WriteDeviceCalendar(
        IcsCalendar(Events({At(next.substr(0, 4) + next.substr(5, 2) + next.substr(8, 2), "0900",
                               "1000", "BUSY", "Meeting", "Standup")})));
    SetDeviceClock((DateOf(day) + move.clock).c_str());
    ASSERT_EQ(RunProgram({"ReSchedule"}).exitCode, 0);

    // The programs started from here on have another TZ, and read the phone's zone all the same.
    setenv("TZ", "Pacific/Auckland", 1);
    RunResult moved = Tool({"clock", "zone", move.to});
    ASSERT_EQ(moved.exitCode, 0) << moved.err;
    EXPECT_NE(moved.out.find(std::string(" ") + move.to + "\n"), std::string::npos) << moved.out;
    EXPECT_NE(Tool({"status"}).out.find(move.to), std::string::npos);
    EXPECT_EQ(Tool({"schedule"}).out.substr(0, 19), move.pending);
    for (const StartedRun& run : move.runs)
        Fire(run);
}

// The clock set back (a wrong clock put right) leaves switch times before the pending start:
// the program is told and registers the first of them. Set forward, the pending start is due or
// still the first to come, and nothing is told.
TEST(ClockChanges, AClockSetBackRegistersTheNextSwitchAgain) {
    SwitchingDevice device("2027-06-15T23:00:00");
    SetModeValue(2, L"Switch Time", L"1234567:07:30/");
    SetModeValue(4, L"Switch Time", L"1234567:22:00/");
    ASSERT_EQ(RunProgram({"ReSchedule"}).exitCode, 0);
    ASSERT_EQ(PendingStart(), "2027-06-16T07:30:05");
    RunResult back = Tool({"clock", "set", "2027-06-15T12:00:00"});
    ASSERT_EQ(back.exitCode, 0) << back.err;
    EXPECT_EQ(PendingStart(), "2027-06-15T22:00:05");
    RunResult forward = Tool({"clock", "set", "2027-06-15T13:00:00"});
    ASSERT_EQ(forward.exitCode, 0) << forward.err;
    EXPECT_EQ(PendingStart(), "2027-06-15T22:00:05");
}

// Mode 3 is current at the move; 18:00 of the new zone passed before it, while the old zone was
// in force, and is not made up.
const Move kMoves[] = {
    {"America/New_York",
     "Europe/Berlin",
     "20270615",
     "13:30:00",
     "2027-06-15T22:00:05",
     {{"2027-06-15T22:00:05", 4, L"1", L"-1"},
      {"2027-06-16T07:30:05", 2, L"1", L"-1"},
      {"2027-06-16T09:00:05", 5, L"8", L"2"},
      {"2027-06-16T10:00:05", 2, L"1", L"2"},
      {"2027-06-16T18:00:05", 1, L"1", L"2"}}},
    {"Europe/Berlin",
     "Asia/Tokyo",
     "20270615",
     "20:00:00",
     "2027-06-16T07:30:05",
     {{"2027-06-16T07:30:05", 2, L"1", L"-1"},
      {"2027-06-16T09:00:05", 5, L"8", L"2"},
      {"2027-06-16T10:00:05", 2, L"1", L"2"},
      {"2027-06-16T18:00:05", 1, L"1", L"2"},
      {"2027-06-16T22:00:05", 4, L"1", L"2"}}},
};

INSTANTIATE_TEST_SUITE_P(Moves, ZoneMoves, ::testing::ValuesIn(kMoves), [](const auto& instance) {
    std::string name = std::string(instance.param.from) + "_to_" + instance.param.to;
    for (char& c : name)
        if (c == '/')
            c = '_';
    return name;
});

INSTANTIATE_TEST_SUITE_P(Zones, SimulatedDays, ::testing::ValuesIn(kZones),
                         [](const auto& instance) {
                             std::string name = instance.param.name;
                             for (char& c : name)
                                 if (c == '/')
                                     c = '_';
                             return name;
                         });

}  // namespace
