// The week ahead (mxbdevice preview) on a real device: the installed program is run on a copy of
// the phone, the switches it reports are the ones a person works out from the rules by hand, and
// the phone itself is left exactly as it was.
#include <gtest/gtest.h>
#include <linux/magic.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/Time.h"
#include "platform/schedule/Schedule.h"
#include "support/DeviceTool.h"
#include "support/ScriptForms.h"
#include "support/WaitFor.h"
#include "switching/SwitchingSupport.h"

namespace {

using namespace mxbtest;
namespace fs = std::filesystem;

// A weekday stand-up at 09:00 (busy) from Monday 21 December, and a free all-day event on the
// Wednesday.
const std::string kWeekCalendar = IcsCalendar(Events({
    "SUMMARY:Stand-up\nDTSTART:20261221T090000\nDTEND:20261221T091500\n"
    "RRULE:FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR\nX-MICROSOFT-CDO-BUSYSTATUS:BUSY",
    "SUMMARY:Team offsite\nDTSTART;VALUE=DATE:20261223\nDTEND;VALUE=DATE:20261224\n"
    "TRANSP:TRANSPARENT",
}));

// Quiet from 07:30 and Normal from 18:00 on weekdays, the rule 5:2:/ in Soft's file, the week's
// calendar, Normal current on the Sunday before and the program's next run registered.
class PreviewTest : public ::testing::Test {
  protected:
    PreviewTest() : phone_("2026-12-20T12:00:00") {
        SetModeValue(2, L"Switch Time", L"12345:7:30/");
        SetModeValue(3, L"Switch Time", L"12345:18:00/");
        SetModeValue(5, L"Calendar Rule", L"5:2:/");
        WriteDeviceCalendar(kWeekCalendar);
        Expect(RunProgram({"SetMode", "3"}));
        Expect(RunProgram({"ReSchedule"}));
    }

    static void Expect(const RunResult& run) { ASSERT_EQ(run.exitCode, 0) << run.err; }

    static RunResult Preview(std::vector<std::string> extra = {}) {
        std::vector<std::string> args{"preview", "--from", "2026-12-21T00:00:00"};
        args.insert(args.end(), extra.begin(), extra.end());
        return Tool(args);
    }

    SwitchingDevice phone_;
};

// The rows of the table, each cell apart and whole: a cell is found at its column of the header
// line, and a line that leaves the first column blank goes on with the row before it, a
// cell wrapped onto it joined with a blank. The tables read here are ASCII, so a character is a
// column.
std::vector<std::vector<std::string>> Rows(const std::string& table) {
    std::vector<std::vector<std::string>> rows;
    std::size_t header = table.find("TIME");
    if (header == std::string::npos)
        return rows;
    std::size_t end = table.find("\n\n", header);
    std::istringstream body(table.substr(header, end - header));
    std::string line;
    std::getline(body, line);
    std::vector<std::size_t> starts;
    for (const char* name : {"TIME", "MODE", "CAUSE", "EFFECTS"})
        starts.push_back(line.find(name));
    while (std::getline(body, line)) {
        if (line.empty() || line[0] != ' ')
            rows.emplace_back(starts.size());
        for (std::size_t i = 0; i < starts.size() && starts[i] < line.size(); ++i) {
            std::string cell = line.substr(
                starts[i], i + 1 < starts.size() ? starts[i + 1] - starts[i] : std::string::npos);
            cell.erase(cell.find_last_not_of(' ') + 1);
            std::string& whole = rows.back()[i];
            if (!cell.empty())
                whole += (whole.empty() ? "" : " ") + cell;
        }
    }
    return rows;
}

// TIME, MODE and CAUSE of each row.
std::vector<std::string> Switches(const std::string& table) {
    std::vector<std::string> found;
    for (const auto& cells : Rows(table))
        found.push_back(cells.at(0) + " | " + cells.at(1) + " | " + cells.at(2));
    return found;
}

std::vector<std::string> WeekdaySwitches(bool standUpSwitches) {
    std::vector<std::string> expected;
    const char* days[] = {"Mon 2026-12-21", "Tue 2026-12-22", "Wed 2026-12-23", "Thu 2026-12-24",
                          "Fri 2026-12-25"};
    for (const char* day : days) {
        std::string d = day;
        expected.push_back(d + " 07:30:05 | 3 Normal -> 2 Quiet | switch time Mon-Fri 07:30");
        if (standUpSwitches) {
            expected.push_back(d +
                               " 09:00:05 | 2 Quiet -> 5 Soft | 'Stand-up' starts (Busy): rule "
                               "Busy -> Soft");
            expected.push_back(d +
                               " 09:15:05 | 5 Soft -> 2 Quiet | 'Stand-up' ends: back to Quiet");
        }
        expected.push_back(d + " 18:00:05 | 2 Quiet -> 3 Normal | switch time Mon-Fri 18:00");
    }
    return expected;
}

TEST_F(PreviewTest, AWeekListsTheSwitchesThatTheRulesGive) {
    // At a start only the current mode's rules count: the rule in Soft's file never leads there
    // from Quiet, so the stand-up leaves the phone in Quiet, and the free event does nothing.
    RunResult week = Preview();
    ASSERT_EQ(week.exitCode, 0) << week.err;
    EXPECT_EQ(Switches(week.out), WeekdaySwitches(false)) << week.out;
    EXPECT_NE(week.out.find("the mode now: 3 Normal"), std::string::npos) << week.out;
    EXPECT_NE(week.out.find("10 switches in"), std::string::npos) << week.out;

    // With the rule in Quiet's file the stand-up switches to Soft and its end back to Quiet.
    SetModeValue(2, L"Calendar Rule", L"5:2:/");
    week = Preview();
    ASSERT_EQ(week.exitCode, 0) << week.err;
    EXPECT_EQ(Switches(week.out), WeekdaySwitches(true)) << week.out;
}

TEST_F(PreviewTest, ForScriptsTheSameSwitchesWithEveryFieldWhole) {
    SetModeValue(2, L"Calendar Rule", L"5:2:/");
    RunResult table = Preview({"--days", "2"});
    ASSERT_EQ(table.exitCode, 0) << table.err;
    std::vector<std::vector<std::string>> rows = Rows(table.out);
    ASSERT_EQ(rows.size(), 8u) << table.out;
    for (const char* format : {"tsv", "json"}) {
        SCOPED_TRACE(format);
        RunResult run = Preview({"--days", "2", "--format", format});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        ReadRecords read = std::string(format) == "tsv" ? ReadTsv(run.out) : ReadJson(run.out);
        ASSERT_EQ(read.error, "") << run.out;
        ASSERT_EQ(read.records.size(), rows.size()) << run.out;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const Record& r = read.records[i];
            // "Mon 2026-12-21 07:30:05" in the table, 2026-12-21T07:30:05 as the journal has it.
            std::string moment = rows[i].at(0).substr(4);
            moment[10] = 'T';
            EXPECT_EQ(r.at("time"), moment);
            EXPECT_EQ(r.at("before") + " " + r.at("before_name") + " -> " + r.at("after") + " " +
                          r.at("after_name"),
                      rows[i].at(1));
            EXPECT_EQ(r.at("cause"), rows[i].at(2));
            EXPECT_EQ(r.at("effects").empty() ? "-" : r.at("effects"), rows[i].at(3));
        }
    }
    EXPECT_EQ(ReadTsv(Preview({"--days", "2", "--format", "tsv"}).out).names,
              (std::vector<std::string>{"time", "before", "before_name", "after", "after_name",
                                        "cause", "effects"}));
}

// The columns a terminal gives a UTF-8 text: two for the CJK ideographs and kana, one for the
// rest.
std::size_t TerminalColumns(const std::string& text) {
    std::size_t columns = 0;
    std::wstring wide = platform::FromUtf8(text);
    for (wchar_t c : wide)
        columns += (c >= 0x3040 && c <= 0x9FFF) || (c >= 0xFF00 && c <= 0xFF60) ? 2 : 1;
    return columns;
}

TEST_F(PreviewTest, TheTableFitsItsWidthWithLongAndWideSummaries) {
    std::string longSummary;
    while (longSummary.size() < 200)
        longSummary += "quarterly planning with the regional teams ";
    longSummary.resize(199);
    longSummary += "!";  // a summary's blanks at its end are not kept
    const std::string wideSummary = "週次定例会議と予算の確認";
    SetModeValue(2, L"Calendar Rule", L"5:2:/");
    WriteDeviceCalendar(IcsCalendar(Events({
        "SUMMARY:" + longSummary +
            "\nDTSTART:20261221T090000\nDTEND:20261221T100000\nX-MICROSOFT-CDO-BUSYSTATUS:BUSY",
        "SUMMARY:" + wideSummary +
            "\nDTSTART:20261221T140000\nDTEND:20261221T150000\nX-MICROSOFT-CDO-BUSYSTATUS:BUSY",
    })));
    Expect(RunProgram({"ReSchedule"}));
    RunResult day = Preview({"--days", "1"});
    ASSERT_EQ(day.exitCode, 0) << day.err;

    std::istringstream lines(day.out);
    std::size_t causeColumn = day.out.find("CAUSE") - day.out.find("TIME");
    std::size_t rowsWithSummary = 0;
    for (std::string line; std::getline(lines, line);) {
        EXPECT_LE(TerminalColumns(line), 100u) << line;
        EXPECT_TRUE(line.empty() || line.back() != ' ') << "a trailing blank: " << line;
        // A cause that names an appointment starts in the CAUSE column, wide characters or not.
        std::size_t quote = line.find('\'');
        if (line.rfind("Mon", 0) == 0 && quote != std::string::npos) {
            ++rowsWithSummary;
            EXPECT_EQ(TerminalColumns(line.substr(0, quote)), causeColumn) << line;
        }
    }
    EXPECT_EQ(rowsWithSummary, 4u) << day.out;
    EXPECT_NE(day.out.find(wideSummary), std::string::npos) << day.out;

    // Scripts get the summaries whole.
    ReadRecords records = ReadTsv(Preview({"--days", "1", "--format", "tsv"}).out);
    ASSERT_EQ(records.error, "");
    std::vector<std::string> causes;
    for (const Record& record : records.records)
        causes.push_back(record.at("cause"));
    EXPECT_NE(std::find(causes.begin(), causes.end(),
                        "'" + longSummary + "' starts (Busy): rule Busy -> Soft"),
              causes.end())
        << testing::PrintToString(causes);
    EXPECT_NE(std::find(causes.begin(), causes.end(), "'" + wideSummary + "' ends: back to Quiet"),
              causes.end());
}

TEST_F(PreviewTest, HistoryAfterTheWeekListsTheSwitchesThePreviewPredicted) {
    SetModeValue(2, L"Calendar Rule", L"5:2:/");
    ReadRecords predicted = ReadTsv(Preview({"--format", "tsv"}).out);
    ASSERT_EQ(predicted.error, "");
    ASSERT_EQ(predicted.records.size(), 20u);

    // The week on the device itself: the phone on from Monday 00:00, each registered start
    // made at its time.
    SetDeviceClock("2026-12-21T00:00:00");
    const std::int64_t weekEnd =
        platform::MsFromLocalTime(*platform::ParseLocalTime("2026-12-28T00:00:00"));
    for (int fired = 0;
         !platform::PendingStarts().empty() && platform::PendingStarts().front().ms <= weekEnd;
         ++fired) {
        ASSERT_LT(fired, 200) << "the week does not end";
        RunResult fire = Tool({"fire"});
        ASSERT_EQ(fire.exitCode, 0) << fire.err;
    }

    for (const char* format : {"tsv", "json"}) {
        SCOPED_TRACE(format);
        RunResult past = Tool({"history", "--days", "8", "--format", format});
        ASSERT_EQ(past.exitCode, 0) << past.err;
        ReadRecords happened =
            std::string(format) == "tsv" ? ReadTsv(past.out) : ReadJson(past.out);
        ASSERT_EQ(happened.error, "") << past.out;
        auto switches = [](const ReadRecords& read) {
            std::vector<std::string> found;
            for (const Record& r : read.records)
                if (r.at("cause") != "chosen with SetMode")  // the fixture's, on the Sunday
                    found.push_back(r.at("time") + " | " + r.at("before") + " -> " + r.at("after") +
                                    " | " + r.at("cause"));
            return found;
        };
        EXPECT_EQ(switches(happened), switches(predicted)) << past.out;
    }
    RunResult table = Tool({"history", "--days", "8"});
    ASSERT_EQ(table.exitCode, 0) << table.err;
    std::vector<std::string> causes;
    for (const auto& cells : Rows(table.out))
        causes.push_back(cells.at(2));
    for (const char* cause : {"chosen with SetMode", "'Stand-up' starts (Busy): rule Busy -> Soft"})
        EXPECT_NE(std::find(causes.begin(), causes.end(), cause), causes.end()) << table.out;
}

TEST_F(PreviewTest, HistoryKeepsTheOrderOfSwitchesInTheSameSecond) {
    // The scheduled run at 07:30:05, then a person's choice in the same second: each switch
    // goes on from the mode the one before it left, in the order they happened.
    SetDeviceClock("2026-12-21T07:00:00");
    for (int run = 0; run < 2; ++run) {  // the start Sunday's run left, then 07:30:05's
        RunResult fire = Tool({"fire"});
        ASSERT_EQ(fire.exitCode, 0) << fire.err;
    }
    Expect(RunProgram({"SetMode", "4"}));
    RunResult past = Tool({"history", "--days", "1", "--format", "tsv"});
    ASSERT_EQ(past.exitCode, 0) << past.err;
    ReadRecords read = ReadTsv(past.out);
    ASSERT_EQ(read.error, "") << past.out;
    std::vector<std::string> found;
    for (const Record& r : read.records)
        if (r.at("time").rfind("2026-12-21T07:30:0", 0) == 0)
            found.push_back(r.at("before") + " -> " + r.at("after") + " | " + r.at("cause"));
    EXPECT_EQ(found, (std::vector<std::string>{"3 -> 2 | switch time Mon-Fri 07:30",
                                               "2 -> 4 | chosen with SetMode"}))
        << past.out;
}

TEST_F(PreviewTest, ASwitchTimeWhileAnAppointmentHoldsIsOnlyRemembered) {
    // Quiet's rule sends a long busy meeting to Soft; Normal's 18:00 comes while it runs, so the
    // phone stays in Soft and goes to Normal at the meeting's end.
    SetModeValue(2, L"Calendar Rule", L"5:2:/");
    WriteDeviceCalendar(IcsCalendar(Events({
        "SUMMARY:Review\nDTSTART:20261221T170000\nDTEND:20261221T190000\n"
        "X-MICROSOFT-CDO-BUSYSTATUS:BUSY\nCATEGORIES:Work",
    })));
    Expect(RunProgram({"ReSchedule"}));
    RunResult day = Preview({"--days", "1"});
    ASSERT_EQ(day.exitCode, 0) << day.err;
    EXPECT_EQ(Switches(day.out),
              (std::vector<std::string>{
                  "Mon 2026-12-21 07:30:05 | 3 Normal -> 2 Quiet | switch time Mon-Fri 07:30",
                  "Mon 2026-12-21 17:00:05 | 2 Quiet -> 5 Soft | 'Review' starts (Busy, Work): "
                  "rule Busy -> Soft",
                  "Mon 2026-12-21 18:00:05 | 5 Soft (stays) | switch time Mon-Fri 18:00 of Normal, "
                  "while an appointment holds Soft: its end leads there",
                  "Mon 2026-12-21 19:00:05 | 5 Soft -> 3 Normal | 'Review' ends: back to Normal",
              }))
        << day.out;
}

TEST_F(PreviewTest, CausesReadAsTheEditorShowsTheirEntries) {
    struct Case {
        const char* what;
        const wchar_t* quietRule;
        const wchar_t* weekendTime;  // of Loud
        std::string calendar;
        const char* cause;  // of one of the day's rows
    };
    const std::string meeting = IcsCalendar(Events({
        "SUMMARY:Stand-up\nDTSTART:20261221T090000\nDTEND:20261221T091500\n"
        "X-MICROSOFT-CDO-BUSYSTATUS:BUSY\nCATEGORIES:Meeting",
    }));
    const std::string tentative = IcsCalendar(Events({
        "SUMMARY:Lunch?\nDTSTART:20261221T120000\nDTEND:20261221T130000\n"
        "X-MICROSOFT-CDO-BUSYSTATUS:TENTATIVE",
    }));
    const std::vector<Case> cases = {
        {"a status and a category", L"5:2:Meeting/", L"", meeting,
         "'Stand-up' starts (Busy, Meeting): rule Busy + Meeting -> Soft"},
        {"any appointment", L"1:-1:/", L"", tentative,
         "'Lunch?' starts (Tentative): rule any appointment -> Mute"},
        {"a category alone", L"4:-1:Meeting/", L"", meeting,
         "'Stand-up' starts (Busy, Meeting): rule Meeting -> Loud"},
        {"the way back", L"5:2:/", L"", meeting, "'Stand-up' ends: back to Quiet"},
        {"every day", L"", L"1234567:12:15/", "", "switch time every day 12:15"},
        {"days apart", L"", L"136:12:15/", "", "switch time Mon, Wed, Sat 12:15"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetModeValue(2, L"Calendar Rule", c.quietRule);
        SetModeValue(4, L"Switch Time", c.weekendTime);
        WriteDeviceCalendar(c.calendar.empty() ? IcsCalendar("") : c.calendar);
        Expect(RunProgram({"ReSchedule"}));
        RunResult day = Preview({"--days", "1"});
        ASSERT_EQ(day.exitCode, 0) << day.err;
        std::vector<std::string> causes;
        for (const auto& cells : Rows(day.out))
            causes.push_back(cells.at(2));
        EXPECT_NE(std::find(causes.begin(), causes.end(), c.cause), causes.end()) << day.out;
    }
}

TEST_F(PreviewTest, ARunThatCameLateSaysWhenItsSwitchWasDue) {
    // The program ran at 07:30 on the device and registered 18:00; the preview begins at 20:00,
    // as if the phone had been off since, and the first run there makes up the 18:00 switch.
    SetDeviceClock("2026-12-21T07:00:00");
    Expect(RunProgram({"ReSchedule"}));
    ASSERT_EQ(Tool({"fire"}).exitCode, 0);
    ASSERT_EQ(AppliedMode(), 2);
    RunResult evening = Tool({"preview", "--from", "2026-12-21T20:00:00", "--days", "1"});
    ASSERT_EQ(evening.exitCode, 0) << evening.err;
    std::vector<std::string> switches = Switches(evening.out);
    ASSERT_FALSE(switches.empty()) << evening.out;
    EXPECT_EQ(switches[0],
              "Mon 2026-12-21 20:00:00 | 2 Quiet -> 3 Normal | switch time Mon-Fri 18:00 (late: "
              "due 18:00, the phone was off)")
        << evening.out;
}

TEST_F(PreviewTest, EffectsAreEverySettingASwitchChangesAndWhatItDoesOnce) {
    // Quiet is the night's mode at volume 1 with a vibrating ring, the radio off, Bluetooth on,
    // a short backlight and the screen turned; Normal, the day's, is at volume 5.
    const std::vector<std::pair<const wchar_t*, const wchar_t*>> quiet = {
        {L"System Volume", L"1"},
        {L"Phone Volume", L"1"},
        {L"Speaker Volume", L"1"},
        {L"EnableRing", L"1"},
        {L"Ring Mode", L"av3w3r"},
        {L"EnableRadioBT", L"1"},
        {L"Radio State", L"0"},
        {L"BT State", L"1"},
        {L"EnableBckLightBatt", L"1"},
        {L"BatteryTimeout", L"30"},
        {L"EnableProgramRun", L"1"},
        {L"ScreenState", L"4"},
        {L"ModeSound", L"\\Windows\\alarm1.wav"},
        {L"ProgramToRun", L"\\windows\\calc.exe"},
        {L"PhoneNumber", L"0123456789"},
    };
    for (const auto& [key, value] : quiet)
        SetModeValue(2, key, value);
    for (const auto& [key, value] : std::vector<std::pair<const wchar_t*, const wchar_t*>>{
             {L"System Volume", L"5"}, {L"Phone Volume", L"5"}, {L"Speaker Volume", L"5"}})
        SetModeValue(3, key, value);
    WriteHostFile(phone_.Device().Root() / "windows" / "calc.exe", "#!/bin/sh\n");
    Expect(RunProgram({"SetMode", "3"}));
    RunResult day = Preview({"--days", "1"});
    ASSERT_EQ(day.exitCode, 0) << day.err;
    std::vector<std::vector<std::string>> rows = Rows(day.out);
    ASSERT_EQ(rows.size(), 2u) << day.out;
    EXPECT_EQ(rows[0].at(3),
              "volume 5 -> 1, phone volume 5 -> 1, speaker volume 5 -> 1, ring Vibrate, "
              "backlight 30 s, brightness 6, brightness on power 6, screen landscape, radio off, "
              "Bluetooth on, "
              "plays \\Windows\\alarm1.wav, calls 0123456789, starts \\windows\\calc.exe")
        << day.out;
    // Back in Normal what Normal sets changes back; the screen stays as Quiet turned it.
    EXPECT_EQ(rows[1].at(3),
              "volume 1 -> 5, phone volume 1 -> 5, speaker volume 1 -> 5, ring Vibrate And Ring, "
              "backlight 240 s, brightness 7, brightness on power 7, radio on, Bluetooth off")
        << day.out;
}

// Every file of the device folder byte for byte, but the shared-memory index of the database,
// which any reader of it touches.
std::map<std::string, std::string> DeviceFiles(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        std::string name = fs::relative(entry.path(), folder).string();
        if (entry.is_symlink())
            files[name] = "-> " + fs::read_symlink(entry.path()).string();
        else if (entry.is_regular_file() && name != "device.db-shm")
            files[name] = ReadHostFile(entry.path());
    }
    return files;
}

TEST_F(PreviewTest, TheDeviceStaysAsItWasAndNothingLeavesTheCopy) {
    // Quiet plays a sound, calls a number and starts a program that would leave a mark on the
    // host; the watcher is wanted, as on a phone out of the box.
    fs::path marker = phone_.Device().Folder().parent_path() / "the program ran";
    WriteHostFile(phone_.Device().Root() / "Windows" / "mark.exe",
                  "#!/bin/sh\ntouch '" + marker.string() + "'\n");
    fs::permissions(phone_.Device().Root() / "Windows" / "mark.exe", fs::perms::owner_all);
    SetModeValue(2, L"ModeSound", L"\\Windows\\chimes.wav");
    SetModeValue(2, L"PhoneNumber", L"5551234");
    SetModeValue(2, L"ProgramToRun", L"\\Windows\\mark.exe");
    SetGlobalValue(L"WatchCalendar", L"1");
    fs::path temporary = phone_.Device().Folder().parent_path() / "tmp";
    fs::create_directory(temporary);
    setenv("TMPDIR", temporary.c_str(), 1);

    std::map<std::string, std::string> before = DeviceFiles(phone_.Device().Folder());
    RunResult first = Preview({"--days", "2", "--picture", (temporary / "../first.png").string()});
    RunResult second =
        Preview({"--days", "2", "--picture", (temporary / "../second.png").string()});
    unsetenv("TMPDIR");
    ASSERT_EQ(first.exitCode, 0) << first.err;
    ASSERT_EQ(second.exitCode, 0) << second.err;

    EXPECT_EQ(first.out, second.out);
    EXPECT_EQ(ReadHostFile(temporary / "../first.png"), ReadHostFile(temporary / "../second.png"));
    EXPECT_EQ(ReadHostFile(temporary / "../first.png").substr(1, 3), "PNG");
    EXPECT_EQ(DeviceFiles(phone_.Device().Folder()), before);
    for (const auto& entry : fs::directory_iterator(temporary))
        EXPECT_NE(entry.path().filename().string().rfind("mxbdevice-preview-", 0), 0u)
            << "the copy was left behind";
    EXPECT_FALSE(fs::exists(marker)) << "a program of the copy ran on the host";
    EXPECT_EQ(WindowOwner(L"MXBWnd"), 0) << "a watcher was started";

    std::vector<std::vector<std::string>> rows = Rows(first.out);
    ASSERT_FALSE(rows.empty()) << first.out;
    EXPECT_EQ(rows[0].at(3),
              "volume 3 -> 2, phone volume 4 -> 2, speaker volume 4 -> 2, ring Vibrate Then Ring, "
              "brightness 6, brightness on power 6, plays \\Windows\\chimes.wav, calls 5551234, "
              "starts \\Windows\\mark.exe");
}

// A preview killed outright (kill -9) cannot remove its copy, which holds the phone's data and
// its key: the copy is private to its user from the start, and the next preview removes what a
// preview whose process is gone left, and nothing else.
TEST_F(PreviewTest, WhatAKilledPreviewLeftIsPrivateAndTheNextPreviewRemovesIt) {
    fs::path temporary = phone_.Device().Folder().parent_path() / "tmp";
    fs::create_directory(temporary);
    setenv("TMPDIR", temporary.c_str(), 1);
    // A preview that is running, and the leftover of another user.
    const fs::path running = temporary / ("mxbdevice-preview-" + std::to_string(getpid()) + "-run");
    const fs::path others = temporary / "mxbdevice-preview-4194999-not-mine";
    fs::create_directory(running);
    fs::create_directory(others);
    ASSERT_EQ(chown(others.c_str(), 65534, 65534), 0);

    auto copies = [&] {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(temporary))
            if (entry.path() != running && entry.path() != others)
                found.push_back(entry.path());
        return found;
    };
    fs::path left;
    {
        Background killed({"preview", "--days", "366", "--from", "2026-12-21T00:00:00"});
        bool copied = WaitFor([&] {
            std::vector<fs::path> found = copies();
            if (found.size() != 1 || !fs::exists(found[0] / "device" / "device.db") ||
                !fs::exists(found[0] / "device" / "protect.key"))
                return false;
            left = found[0];
            return true;
        });
        ASSERT_TRUE(copied) << "no copy of the device appeared";
        kill(static_cast<pid_t>(killed.Pid()), SIGKILL);
        killed.Stop();
    }
    ASSERT_TRUE(fs::exists(left / "device" / "protect.key"));
    struct stat st;
    ASSERT_EQ(stat(left.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u) << "another user can look into the copy";

    RunResult next = Preview({"--days", "1"});
    unsetenv("TMPDIR");
    ASSERT_EQ(next.exitCode, 0) << next.err;
    EXPECT_FALSE(fs::exists(left)) << "the killed preview's copy was left behind";
    EXPECT_TRUE(copies().empty());
    EXPECT_TRUE(fs::exists(running)) << "a running preview's copy is kept";
    EXPECT_TRUE(fs::exists(others)) << "another user's folder is not this user's to remove";
}

// The copy is thrown away, so without a TMPDIR of the person's it is made in memory where there
// is room (the user's runtime folder, else /dev/shm): its runs' saves wait for no disk.
TEST_F(PreviewTest, WithoutATemporaryFolderOfItsOwnTheCopyIsMadeInMemory) {
    struct statfs shm;
    if (statfs("/dev/shm", &shm) != 0 || shm.f_type != TMPFS_MAGIC ||
        access("/dev/shm", W_OK | X_OK) != 0)
        GTEST_SKIP() << "this machine's /dev/shm is no file system in memory";
    struct KeptVariable {
        const char* name;
        std::optional<std::string> value;
        explicit KeptVariable(const char* n) : name(n) {
            if (const char* v = std::getenv(n))
                value = v;
            unsetenv(n);
        }
        ~KeptVariable() {
            if (value)
                setenv(name, value->c_str(), 1);
        }
    } tmpdir("TMPDIR"), runtime("XDG_RUNTIME_DIR");

    Background running({"preview", "--days", "366", "--from", "2026-12-21T00:00:00"});
    const std::string prefix = "mxbdevice-preview-" + std::to_string(running.Pid()) + "-";
    fs::path copy;
    bool made = WaitFor([&] {
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator("/dev/shm", ec))
            if (entry.path().filename().string().starts_with(prefix) &&
                fs::exists(entry.path() / "device" / "device.db"))
                copy = entry.path();
        return !copy.empty();
    });
    running.Stop();
    ASSERT_TRUE(made) << "no copy of the device appeared in /dev/shm";
    EXPECT_FALSE(fs::exists(copy)) << "the stopped preview left its copy";
}

TEST_F(PreviewTest, SaysWhatAPersonCanDoAboutWhatStopsIt) {
    const TurnedDown cases[] = {
        {"a horizon over a year", {"preview", "--days", "367"}, 2, "at most 366 days ahead"},
        {"no number of days", {"preview", "--days", "a week"}, 2, "--days needs a number"},
        {"no time", {"preview", "--from", "Monday"}, 2, "is not a time of the form"},
        {"no device", {"--device", "/nonexistent/phone", "preview"}, 1, "mxbdevice init makes one"},
    };
    ExpectTurnedDown(cases);

    // A program that does not end on the copy is stopped and named. Its first start is due at
    // once: Normal's 18:00 was registered on the Sunday, and the run decides the day.
    fs::path installed = phone_.Device().Root() / "Program Files" / "MXBTools" / "MXBTools.exe";
    fs::path kept = installed.string() + ".kept";
    fs::rename(installed, kept);
    WriteHostFile(installed, "#!/bin/sh\nexec sleep 60\n");
    fs::permissions(installed, fs::perms::owner_all);
    ASSERT_TRUE(phone_.Device().Device().SetSetting("preview.timeout_ms", "300"));
    RunResult hung = Preview();
    EXPECT_EQ(hung.exitCode, 1);
    EXPECT_NE(hung.err.find("AppRunAtTime, started on the copy at 2026-12-21T00:00:00, had not "
                            "ended after 300 ms and was stopped"),
              std::string::npos)
        << hung.err;

    // No program installed.
    fs::remove(installed);
    RunResult missing = Preview();
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("the program is not installed on the device"), std::string::npos)
        << missing.err;
    fs::rename(kept, installed);
}

}  // namespace
