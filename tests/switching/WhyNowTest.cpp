// Why the phone is in its mode now: every switch keeps its cause, and mxbdevice status says it
// with its moment and what comes next, whoever switched (a switch time, an appointment,
// SetMode, a tap in the menu).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "SwitchingSupport.h"
#include "support/DeviceTool.h"
#include "support/WaitFor.h"

namespace {

using namespace mxbtest;

TEST(WhyNow, StatusNamesTheCauseOfEverySwitchAndWhatComesNext) {
    // Quiet from 07:30 on weekdays, a busy stand-up at 09:00 that Quiet's rule sends to Soft.
    SwitchingDevice phone("2026-12-21T07:00:00");
    SetModeValue(2, L"Switch Time", L"12345:7:30/");
    SetModeValue(3, L"Switch Time", L"12345:18:00/");
    SetModeValue(2, L"Calendar Rule", L"5:2:/");
    WriteDeviceCalendar(IcsCalendar(Events({
        "SUMMARY:Stand-up\nDTSTART:20261221T090000\nDTEND:20261221T091500\n"
        "X-MICROSOFT-CDO-BUSYSTATUS:BUSY\nCATEGORIES:Meeting",
    })));
    ASSERT_EQ(RunProgram({"ReSchedule"}).exitCode, 0);
    EXPECT_EQ(StatusValue(Tool({"status"}).out, "Why")
                  .rfind("Normal: no switch of the program made it current; next: Mon 2026-12-21 "
                         "07:30:05, Quiet by its switch time",
                         0),
              0u)
        << Tool({"status"}).out;

    auto fire = [] { ASSERT_EQ(Tool({"fire"}).exitCode, 0); };
    auto setMode = [] { ASSERT_EQ(RunProgram({"SetMode", "4"}).exitCode, 0); };
    auto tapInTheMenu = [] {
        ASSERT_EQ(Tool({"start", "MXBTools", "Menu"}).exitCode, 0);
        ASSERT_TRUE(WaitFor([] { return WindowOwner(L"MXBMenu") != 0; })) << "no menu";
        RunResult tap = Tool({"ui", "click", "MXBMenu", "Mute"});
        ASSERT_EQ(tap.exitCode, 0) << tap.err;
        ASSERT_TRUE(WaitFor([] { return WindowOwner(L"MXBMenu") == 0; })) << "the menu stays";
    };
    struct Case {
        const char* what;
        std::function<void()> act;
        const char* why;  // how the line begins
    };
    const std::vector<Case> cases = {
        {"a switch time", fire,
         "Quiet since Mon 2026-12-21 07:30:05: switch time Mon-Fri 07:30; next: Mon 2026-12-21 "
         "09:00:05, the program looks at the calendar and the switch times again"},
        {"an appointment", fire,
         "Soft since Mon 2026-12-21 09:00:05: 'Stand-up' starts (Busy, Meeting): rule Busy -> "
         "Soft; next: Mon 2026-12-21 09:15:05, back to Quiet when it ends"},
        {"SetMode", setMode, "Loud since Mon 2026-12-21 09:"},
        {"a tap in the menu", tapInTheMenu, "Mute since Mon 2026-12-21 09:"},
    };
    const std::vector<const char*> said = {
        "", "", ": chosen with SetMode; next: ", ": chosen in the menu; next: "};
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        cases[i].act();
        std::string why = StatusValue(Tool({"status"}).out, "Why");
        EXPECT_EQ(why.rfind(cases[i].why, 0), 0u) << why;
        EXPECT_NE(why.find(said[i]), std::string::npos) << why;
    }
}

TEST(WhyNow, ARunThatKeepsTheModeLeavesItsCauseAndMoment) {
    // Quiet every night at 22:00: on the Friday it switches, on the Saturday the phone is
    // already Quiet, and the mode has been so since Friday.
    SwitchingDevice phone("2027-01-15T21:00:00");
    SetModeValue(2, L"Switch Time", L"1234567:22:00/");
    ASSERT_EQ(RunProgram({"SetMode", "3"}).exitCode, 0);
    ASSERT_EQ(RunProgram({"ReSchedule"}).exitCode, 0);
    const std::string since =
        "Quiet since Fri 2027-01-15 22:00:05: switch time every day 22:00; next: ";
    for (const char* night : {"Friday", "Saturday"}) {
        SCOPED_TRACE(night);
        RunResult fire = Tool({"fire"});
        ASSERT_EQ(fire.exitCode, 0) << fire.err;
        std::string why = StatusValue(Tool({"status"}).out, "Why");
        EXPECT_EQ(why.rfind(since, 0), 0u) << why;
    }
}

TEST(WhyNow, AStepOfALateRunSaysWhenItWasDue) {
    // Quiet every night at 22:00, and the phone off from Friday evening to Saturday 01:00.
    SwitchingDevice phone("2027-01-15T21:00:00");
    SetModeValue(2, L"Switch Time", L"1234567:22:00/");
    ASSERT_EQ(RunProgram({"SetMode", "3"}).exitCode, 0);
    ASSERT_EQ(RunProgram({"ReSchedule"}).exitCode, 0);
    SetDeviceClock("2027-01-16T01:00:00");
    RunResult fire = Tool({"fire"});
    ASSERT_EQ(fire.exitCode, 0) << fire.err;
    std::string why = StatusValue(Tool({"status"}).out, "Why");
    EXPECT_EQ(why.rfind("Quiet since Sat 2027-01-16 01:00:", 0), 0u) << why;
    EXPECT_NE(why.find(": switch time every day 22:00 (late: due Fri 22:00, the phone was off); "
                       "next: "),
              std::string::npos)
        << why;
}

TEST(WhyNow, ASwitchTimeWhileAnAppointmentHoldsIsSaidToWaitForItsEnd) {
    // A busy review from 14:00 to 15:00 that Normal's rule sends to Mute, and Loud's switch time
    // at 14:30 in between: at 14:30 the phone stays muted, and the review's end leads to Loud.
    SwitchingDevice phone("2027-01-11T13:00:00");
    SetModeValue(3, L"Calendar Rule", L"1:2:Meeting/");
    SetModeValue(4, L"Switch Time", L"12345:14:30/");
    WriteDeviceCalendar(IcsCalendar(Events({
        "SUMMARY:Review\nDTSTART:20270111T140000\nDTEND:20270111T150000\n"
        "X-MICROSOFT-CDO-BUSYSTATUS:BUSY\nCATEGORIES:Meeting",
    })));
    ASSERT_EQ(RunProgram({"SetMode", "3"}).exitCode, 0);
    ASSERT_EQ(RunProgram({"ReSchedule"}).exitCode, 0);
    const std::vector<std::string> next = {
        "next: Mon 2027-01-11 14:30:05, switch time of Loud, while an appointment holds Mute: "
        "its end leads there",
        "next: Mon 2027-01-11 15:00:05, back to Loud when it ends",
    };
    for (const std::string& said : next) {
        RunResult fire = Tool({"fire"});
        ASSERT_EQ(fire.exitCode, 0) << fire.err;
        std::string why = StatusValue(Tool({"status"}).out, "Why");
        EXPECT_NE(why.find("; " + said), std::string::npos) << why;
    }
}

}  // namespace
