/*
 * Registers program starts through CeRunAppAtTime and CeRunAppAtUtcTime, then checks what is
 * pending, what falls due and what the journal records. These calls name no device, so each test
 * creates its TempDevice before the first of them. Times are written as text, turned into
 * SYSTEMTIME or FILETIME for the call, and read back through TimeText. TakeDueStarts removes what
 * it returns, so the order of the calls within a test matters.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/base/Text.h"
#include "platform/schedule/Schedule.h"
#include "support/JournalLines.h"
#include "support/TempDevice.h"
#include "support/TestCalendar.h"

namespace {

using mxbtest::JournalSince;
using mxbtest::TempDevice;

// Dereferences the parse result unchecked, so the text must be a valid time such as
// 2026-12-18T22:00:05.
SYSTEMTIME At(const char* text) {
    return *platform::ParseLocalTime(text);
}

// Gives each start as its path, a blank and its time, in the order PendingStarts returns them, so
// comparing the lists checks the order too.
std::vector<std::string> Pending() {
    std::vector<std::string> starts;
    for (const auto& s : platform::PendingStarts())
        starts.push_back(platform::ToUtf8(s.application) + " " + s.TimeText());
    return starts;
}

constexpr wchar_t kProgram[] = L"\\Program Files\\MXBTools\\MXBTools.exe";

TEST(ScheduleTest, OneStartIsPendingPerProgram) {
    struct Step {
        const wchar_t* application;
        const char* time;  // nullptr removes
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<std::string> pending;
    };
    const Case cases[] = {
        {"a registration",
         {{kProgram, "2026-12-18T22:00:05"}},
         {"\\Program Files\\MXBTools\\MXBTools.exe 2026-12-18T22:00:05"}},
        {"a new one replaces it",
         {{kProgram, "2026-12-18T22:00:05"}, {kProgram, "2026-12-19T07:30:05"}},
         {"\\Program Files\\MXBTools\\MXBTools.exe 2026-12-19T07:30:05"}},
        {"the path is compared without case",
         {{kProgram, "2026-12-18T22:00:05"},
          {L"\\program files\\mxbtools\\MXBTOOLS.EXE", "2026-12-18T23:00:05"}},
         {"\\program files\\mxbtools\\MXBTOOLS.EXE 2026-12-18T23:00:05"}},
        {"no time removes it", {{kProgram, "2026-12-18T22:00:05"}, {kProgram, nullptr}}, {}},
        {"removing what is not there", {{kProgram, nullptr}}, {}},
        {"other programs keep theirs, earliest first",
         {{kProgram, "2026-12-18T22:00:05"}, {L"\\Windows\\Alarm.exe", "2026-12-18T06:00:00"}},
         {"\\Windows\\Alarm.exe 2026-12-18T06:00:00",
          "\\Program Files\\MXBTools\\MXBTools.exe 2026-12-18T22:00:05"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new device, so no registration carries over from the case before.
        TempDevice device;
        for (const auto& step : c.steps) {
            SYSTEMTIME time{};
            if (step.time)
                time = At(step.time);
            // The null pointer is what asks for removal; a zeroed SYSTEMTIME would not be the same
            // request. Removing a start that was never registered succeeds as well.
            EXPECT_TRUE(CeRunAppAtTime(step.application, step.time ? &time : nullptr));
        }
        EXPECT_EQ(Pending(), c.pending);
    }
}

TEST(ScheduleTest, RegistrationsAreJournaledAndBadOnesRefused) {
    TempDevice device;
    SYSTEMTIME time = At("2026-12-18T22:00:05");
    // The journal line below ends in 22:00:05, without the 250 ms.
    time.wMilliseconds = 250;  // kept to the second
    ASSERT_TRUE(CeRunAppAtTime(kProgram, &time));
    ASSERT_TRUE(CeRunAppAtTime(kProgram, nullptr));
    SYSTEMTIME notATime = time;
    notATime.wMonth = 13;
    EXPECT_FALSE(CeRunAppAtTime(kProgram, &notATime));
    // Read directly after the refused call, before another call can replace the error code.
    EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_PARAMETER});
    EXPECT_FALSE(CeRunAppAtTime(L"", &time));
    EXPECT_FALSE(CeRunAppAtTime(nullptr, &time));
    // Only the two accepted calls appear, with NULL as the time of the removal. The three refused
    // ones leave no entry.
    auto journal = JournalSince(0);
    EXPECT_EQ(journal,
              (std::vector<std::string>{
                  "CeRunAppAtTime \\Program Files\\MXBTools\\MXBTools.exe 2026-12-18T22:00:05",
                  "CeRunAppAtTime \\Program Files\\MXBTools\\MXBTools.exe NULL"}));
}

TEST(ScheduleTest, DueStartsAreTakenOnce) {
    TempDevice device;
    SYSTEMTIME early = At("2026-12-18T22:00:05"), late = At("2026-12-19T07:30:05");
    ASSERT_TRUE(CeRunAppAtTime(kProgram, &early));
    ASSERT_TRUE(CeRunAppAtTime(L"\\Windows\\Alarm.exe", &late));

    // One second before its time the start is not yet due; at exactly 22:00:05 it is.
    EXPECT_TRUE(
        platform::TakeDueStarts(platform::MsFromLocalTime(At("2026-12-18T22:00:04"))).empty());
    auto due = platform::TakeDueStarts(platform::MsFromLocalTime(At("2026-12-18T22:00:05")));
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(due[0].application, kProgram);
    EXPECT_EQ(due[0].TimeText(), "2026-12-18T22:00:05");
    // An hour later the first start does not come back, because taking it removed it. The second
    // stays pending until the next morning.
    EXPECT_TRUE(
        platform::TakeDueStarts(platform::MsFromLocalTime(At("2026-12-18T23:00:00"))).empty());
    // A start whose time passed while nobody looked is due at once.
    due = platform::TakeDueStarts(platform::MsFromLocalTime(At("2026-12-20T00:00:00")));
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(due[0].application, L"\\Windows\\Alarm.exe");
    EXPECT_TRUE(platform::PendingStarts().empty());
}

// A registration is the moment it is due: either pass of a local time the clocks pass twice can
// be registered and is due at that pass only; a local time they skip is due when they jump.
TEST(ScheduleTest, RegistrationsAreMomentsNotWallClockTimes) {
    // The expected local times and offsets below hold only for this zone, so it is set before the
    // device is made and a time is registered.
    mxbtest::HostZone berlin("Europe/Berlin");
    TempDevice device;
    // SystemTimeToFileTime applies no time zone, so the digits of the text are taken as UTC.
    auto utc = [](const char* text) {
        SYSTEMTIME time = At(text);
        FILETIME ft;
        SystemTimeToFileTime(&time, &ft);
        return ft;
    };
    // 2027-10-31: 03:00 summer time goes back to 02:00 winter time.
    FILETIME second = utc("2027-10-31T01:30:05");  // 02:30:05 winter time
    ASSERT_TRUE(CeRunAppAtUtcTime(kProgram, &second));
    // 01:30:05 UTC plus one hour is 02:30:05 local. That time occurs twice on this day, so the
    // text carries +01:00 to tell the passes apart.
    EXPECT_EQ(Pending(), std::vector<std::string>{
                             "\\Program Files\\MXBTools\\MXBTools.exe 2027-10-31T02:30:05+01:00"});
    // Summer time is two hours ahead, so 00:30:05 UTC also reads 02:30:05 on the clock, one hour
    // before the registered moment.
    FILETIME firstPass = utc("2027-10-31T00:30:05");  // 02:30:05 summer time
    EXPECT_TRUE(
        platform::TakeDueStarts(platform::MsFromFileTime(platform::FileTimeValue(firstPass)))
            .empty())
        << "the first 02:30 is an hour early";
    // Taking the start also empties the schedule for the next part, which counts on a single
    // entry.
    EXPECT_EQ(
        platform::TakeDueStarts(platform::MsFromFileTime(platform::FileTimeValue(second))).size(),
        1u);

    SYSTEMTIME skipped = At("2027-03-28T02:30:05");  // the clocks jump from 02:00 to 03:00
    ASSERT_TRUE(CeRunAppAtTime(kProgram, &skipped));
    ASSERT_EQ(platform::PendingStarts().size(), 1u);
    // The skipped time becomes the moment of the jump, 03:00:00, and not 03:30:05. It occurs once,
    // so it has no offset.
    EXPECT_EQ(platform::PendingStarts()[0].TimeText(), "2027-03-28T03:00:00");

    // What an older build stored: a local time.
    ASSERT_TRUE(
        device.Device().Db().Prepare("UPDATE schedule SET time = '2026-12-18T22:00:05'").Run());
    // A stored time without an offset is read as local time. The update has no WHERE clause, which
    // works because only one start is left.
    EXPECT_EQ(Pending(), std::vector<std::string>{
                             "\\Program Files\\MXBTools\\MXBTools.exe 2026-12-18T22:00:05"});
    // The journal shows the moments as registered. Neither taking a start nor the direct database
    // update adds an entry.
    EXPECT_EQ(
        JournalSince(0),
        (std::vector<std::string>{
            "CeRunAppAtTime \\Program Files\\MXBTools\\MXBTools.exe 2027-10-31T02:30:05+01:00",
            "CeRunAppAtTime \\Program Files\\MXBTools\\MXBTools.exe 2027-03-28T03:00:00"}));
}

}  // namespace
