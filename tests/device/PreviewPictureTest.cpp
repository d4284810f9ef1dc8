// The week ahead as a person sees it in the picture: mxbdevice preview draws the switches that it
// lists, each mode's band in that mode's colour at the hours the rules give.
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "platform/base/Time.h"
#include "platform/schedule/Schedule.h"
#include "support/DeviceTool.h"
#include "support/InProcess.h"
#include "support/ProgramFiles.h"
#include "support/TempDevice.h"
#include "support/TestCalendar.h"
#include "timeline/TimelinePicture.h"

namespace {

namespace fs = std::filesystem;
using namespace mxbtest;

// Quiet from 07:30 and Normal from 18:00 on weekdays; Quiet's rule sends a busy stand-up at
// 09:00 to Soft until its end at 09:30. Normal is current on the Sunday before.
void PrepareTheWeek() {
    PrepareProgramFiles();
    // Quiet from 07:30 and Normal from 18:00 on weekdays; Quiet's rule sends a busy stand-up at
    // 09:00 to Soft until its end at 09:30.
    SetModeValue(2, L"Switch Time", L"12345:7:30/");
    SetModeValue(2, L"Calendar Rule", L"5:2:/");
    SetModeValue(3, L"Switch Time", L"12345:18:00/");
    WriteDeviceCalendar(IcsCalendar(
        "BEGIN:VEVENT\nUID:1\nSUMMARY:Stand-up\nDTSTART:20261221T090000\nDTEND:20261221T093000\n"
        "RRULE:FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR\nX-MICROSOFT-CDO-BUSYSTATUS:BUSY\nEND:VEVENT\n"));
    SetDeviceClock("2026-12-20T12:00:00");
    for (const std::vector<std::string>& words :
         {std::vector<std::string>{"SetMode", "3"}, std::vector<std::string>{"ReSchedule"}}) {
        RunResult run = mxbtest::Run(BuiltProgram("MXBTools"), words);
        ASSERT_EQ(run.exitCode, 0) << run.err;
    }
}

// Where a band of a picture with these day rows lies.
timeline::Layout LayoutOfDays(const std::vector<const char*>& labels) {
    std::string days;
    for (const char* day : labels)
        days += std::string("day\t") + day + "\n";
    auto rows = timeline::ReadTimeline(days);
    EXPECT_TRUE(std::holds_alternative<timeline::Timeline>(rows));
    return timeline::Layout(std::get<timeline::Timeline>(rows));
}

struct Spot {
    int row;
    const char* at;
    QColor colour;
};

void ExpectColours(const QImage& drawn, const timeline::Layout& layout,
                   const std::vector<Spot>& spots, const std::string& table) {
    for (const Spot& spot : spots) {
        int minute = std::stoi(std::string(spot.at).substr(0, 2)) * 60 +
                     std::stoi(std::string(spot.at).substr(3, 2));
        QPoint point(layout.MinuteX(minute) + 1, layout.BandRect(spot.row).top() + 1);
        EXPECT_EQ(drawn.pixelColor(point).rgb(), spot.colour.rgb())
            << "row " << spot.row << " at " << spot.at << "\n"
            << table;
    }
}

TEST(PreviewPicture, ShowsTheWeeksSwitchesInTheModesColours) {
    uitest::EnsureInProcessApplication();
    HostZone zone("Europe/Berlin");
    TempDevice device;
    PrepareTheWeek();
    fs::path picture = device.Folder().parent_path() / "week.png";
    RunResult preview =
        Tool({"preview", "--from", "2026-12-21T00:00:00", "--picture", picture.string()});
    ASSERT_EQ(preview.exitCode, 0) << preview.err;

    QImage drawn(QString::fromStdString(picture.string()));
    ASSERT_FALSE(drawn.isNull()) << "no picture";
    // Where a band lies depends only on the rows: seven of them, Monday first.
    const timeline::Layout layout = LayoutOfDays({"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"});
    auto mode = timeline::ModeColour;
    ExpectColours(drawn, layout,
                  {{0, "03:00", mode(3)},
                   {0, "08:00", mode(2)},
                   {0, "09:15", mode(5)},
                   {0, "12:00", mode(2)},
                   {0, "19:00", mode(3)},
                   {4, "09:15", mode(5)},
                   {5, "09:15", mode(3)},
                   {6, "12:00", mode(3)}},
                  preview.out);
}

TEST(PreviewPicture, ThePastDaysComeBeforeTheComingOnesAndNowIsMarked) {
    uitest::EnsureInProcessApplication();
    HostZone zone("Europe/Berlin");
    TempDevice device;
    PrepareTheWeek();
    // Monday happens on the device; the preview then looks from Tuesday 00:00 on.
    SetDeviceClock("2026-12-21T00:00:00");
    const std::int64_t tuesday =
        platform::MsFromLocalTime(*platform::ParseLocalTime("2026-12-22T00:00:00"));
    for (int fired = 0;
         !platform::PendingStarts().empty() && platform::PendingStarts().front().ms < tuesday;
         ++fired) {
        ASSERT_LT(fired, 20) << "Monday does not end";
        ASSERT_EQ(Tool({"fire"}).exitCode, 0);
    }
    SetDeviceClock("2026-12-22T00:00:00");
    fs::path picture = device.Folder().parent_path() / "both.png";
    RunResult preview =
        Tool({"preview", "--days", "1", "--past", "1", "--picture", picture.string()});
    ASSERT_EQ(preview.exitCode, 0) << preview.err;
    RunResult history = Tool({"history", "--days", "1"});

    QImage drawn(QString::fromStdString(picture.string()));
    ASSERT_FALSE(drawn.isNull()) << "no picture";
    const timeline::Layout layout = LayoutOfDays({"Mon", "Tue"});
    auto mode = timeline::ModeColour;
    // Monday as it happened, then Tuesday to come, the present moment at its start.
    ExpectColours(drawn, layout,
                  {{0, "03:00", mode(3)},
                   {0, "08:00", mode(2)},
                   {0, "09:15", mode(5)},
                   {0, "19:00", mode(3)},
                   {1, "00:00", timeline::NowColour()},
                   {1, "08:00", mode(2)},
                   {1, "09:15", mode(5)},
                   {1, "19:00", mode(3)}},
                  history.out + preview.out);
}

}  // namespace
