// The Time and Calendar pages as a person reaches them, with automation only: the program
// started with "Tools", "Configure", every step through mxbdevice ui. A switch time or calendar
// rule saved in the editor is in force once the tools window closes: the next start is
// registered for it, and that start switches the mode.
#include <gtest/gtest.h>

#include "core/ModeFiles.h"
#include "support/ProgramFiles.h"
#include "support/TestCalendar.h"
#include "support/WindowTesting.h"

using namespace core;

namespace {

class SwitchingPagesEndToEndTest : public ::testing::Test {
  protected:
    mxbtest::HostZone zone{"Europe/Berlin"};
    mxbtest::TempDevice device;
    uitest::ProgramRuns runs;
    void SetUp() override {
        mxbtest::PrepareProgramFiles();
        // A Tuesday.
        mxbtest::SetDeviceClock("2026-12-15T17:00:00");
    }

    long OpenEditor() {
        const long pid = runs.Start({L"Tools"});
        EXPECT_TRUE(uitest::WaitForWindow(L"MXBTools"));
        Do({"click", "configure"});
        EXPECT_TRUE(Windows(2)) << "the editor over the tools window";
        return pid;
    }
    // Saved, the editor quit, and the tools window quit: the program then renews the schedule.
    void SaveAndQuitTools(long pid) {
        Do({"click", "save"});
        Do({"click", "quit"});
        ASSERT_TRUE(Windows(1));
        Do({"click", "Quit"});
        ASSERT_TRUE(runs.WaitForEnd(pid));
    }
    static bool Windows(int count) {
        return mxbtest::WaitFor(
            [count] { return uitest::CountWindowsTitled(L"MXBTools") == count; });
    }
    // A request of mxbdevice ui to the topmost "MXBTools", which must be granted.
    static void Do(std::vector<std::string> words) {
        words.insert(words.begin() + 1, "MXBTools");
        mxbtest::RunResult r = uitest::Ui(words);
        EXPECT_EQ(r.exitCode, 0) << r.err;
    }
    static std::string Device(const std::vector<std::string>& words) {
        mxbtest::RunResult r = mxbtest::Run(mxbtest::BuiltProgram("mxbdevice"), words);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return r.out;
    }
};

TEST_F(SwitchingPagesEndToEndTest, SwitchTimesSavedInTheEditorAreScheduledAndSwitchTheMode) {
    const long pid = OpenEditor();
    Do({"select", "mode-selector", "Loud"});
    Do({"select", "category-selector", "Time"});
    Do({"click", "tuesday"});
    Do({"type", "switch-time", "18:45"});
    Do({"click", "add-switch-time"});
    Do({"click", "tuesday"});  // up again
    for (const char* day : {"monday", "wednesday", "sunday"})
        Do({"click", day});
    Do({"type", "switch-time", "7:05"});
    Do({"click", "add-switch-time"});
    Do({"label", "switch-times", "0", "MTWTFSS"});  // an edit in place, which is not kept
    const uitest::Listing page = uitest::UiList("MXBTools");
    EXPECT_EQ(page.Named("switch-times").RowTexts(),
              (std::vector<std::string>{"M-W---S|7:5", "-T-----|18:45"}));
    SaveAndQuitTools(pid);
    EXPECT_EQ(mxbtest::FileValue(ModeFilePath(4), L"Switch Time"), L"137:7:5/2:18:45/");

    const std::string schedule = Device({"schedule"});
    EXPECT_NE(schedule.find("2026-12-15T18:45:05"), std::string::npos)
        << "the next of the times, today\n"
        << schedule;
    Device({"fire"});
    EXPECT_EQ(mxbtest::GlobalValue(L"DefaultMode"), L"4") << "Tuesday 18:45 switched to Loud";
    EXPECT_NE(Device({"status"}).find("Current mode                4"), std::string::npos);
}

TEST_F(SwitchingPagesEndToEndTest, ACalendarRuleSavedInTheEditorSwitchesAtTheAppointment) {
    mxbtest::WriteDeviceCalendar(
        mxbtest::IcsCalendar("BEGIN:VEVENT\nUID:review\nDTSTART:20261215T180000\n"
                             "DTEND:20261215T190000\nCATEGORIES:Business,Meeting\n"
                             "X-MICROSOFT-CDO-BUSYSTATUS:BUSY\nEND:VEVENT\n"));
    const long pid = OpenEditor();  // on Normal, the current mode
    Do({"select", "category-selector", "Calendar"});
    const uitest::Listing page = uitest::UiList("MXBTools");
    EXPECT_EQ(page.Named("rule-category").items,
              (std::vector<std::string>{"", "Business", "Meeting"}));
    Do({"select", "rule-mode", "Soft"});
    Do({"select", "rule-status", "Busy"});
    Do({"select", "rule-category", "Meeting"});
    Do({"click", "add-calendar-rule"});
    // A second rule, chosen and removed again.
    Do({"type", "rule-category", "Travel"});
    Do({"click", "add-calendar-rule"});
    Do({"row", "calendar-rules", "0"});
    Do({"click", "remove-calendar-rule"});
    SaveAndQuitTools(pid);
    EXPECT_EQ(mxbtest::FileValue(ModeFilePath(3), L"Calendar Rule"), L"5:2:Meeting/");

    const std::string schedule = Device({"schedule"});
    EXPECT_NE(schedule.find("2026-12-15T18:00:05"), std::string::npos)
        << "the appointment's start\n"
        << schedule;
    Device({"fire"});
    EXPECT_EQ(mxbtest::GlobalValue(L"DefaultMode"), L"5") << "the meeting switched to Soft";
    EXPECT_EQ(mxbtest::GlobalValue(L"SwitchMode"), L"3") << "to go back to Normal at its end";
}

}  // namespace
