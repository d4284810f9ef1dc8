// What a run reads of the calendar cache: the front and the day it walks from, however large
// the calendar, and no byte of the calendar's text while its questions stay within the cache.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "platform/calendar/Calendar.h"
#include "platform/calendar/CalendarCache.h"
#include "support/TempDevice.h"
#include "support/TestCalendar.h"

namespace {

using mxbtest::LocalFileTime;
using platform::calendar::DeviceCalendarParses;
using platform::calendar::ForgetOpenCalendar;

constexpr std::uint64_t kDay = 86400ULL * 10000000ULL;
constexpr const char* kClock = "2025-03-20T10:00:00";

// Bytes this process has read through read system calls so far.
std::uint64_t BytesRead() {
    std::ifstream io("/proc/self/io");
    std::string name;
    std::uint64_t value = 0;
    while (io >> name >> value)
        if (name == "rchar:")
            return value;
    ADD_FAILURE() << "no rchar in /proc/self/io";
    return 0;
}

// Appointments over two years from the start of 2025, one in 25 a weekly series.
std::string Appointments(int count) {
    std::string body;
    char line[160];
    for (int i = 0; i < count; ++i) {
        const int day = i * 730 / count;
        const int month = day / 61 % 12 + 1, date = day % 28 + 1, year = 2025 + day / 365;
        std::snprintf(line, sizeof line,
                      "BEGIN:VEVENT\nUID:a%d\nSUMMARY:Appointment %d\nCATEGORIES:Work\n"
                      "DTSTART:%04d%02d%02dT%02d%02d00\nDURATION:PT45M\n",
                      i, i, year, month, date, 8 + i % 10, i % 4 * 15);
        body += line;
        if (i % 25 == 0)
            body += "RRULE:FREQ=WEEKLY\n";
        body += "END:VEVENT\n";
    }
    return mxbtest::IcsCalendar(body);
}

struct Size {
    const char* what;
    int appointments;
};

class CalendarCacheReadTest : public ::testing::TestWithParam<Size> {
  protected:
    mxbtest::TempDevice device_;
    mxbtest::HostZone zone_{"Europe/Berlin"};
};

TEST_P(CalendarCacheReadTest, AWarmRunReadsTheFrontAndItsDayAlone) {
    mxbtest::WriteDeviceCalendar(Appointments(GetParam().appointments));
    mxbtest::SetDeviceClock(kClock);
    ForgetOpenCalendar();
    ASSERT_TRUE(platform::Calendar::Open().ok()) << "the first run parses and leaves the cache";
    struct stat calendar, cache;
    ASSERT_EQ(stat((device_.Folder() / "calendar.ics").c_str(), &calendar), 0);
    ASSERT_EQ(stat((device_.Folder() / "calendar.cache").c_str(), &cache), 0);

    // The next run's questions: from today's midnight to a few hours after now.
    const std::size_t parses = DeviceCalendarParses();
    const std::uint64_t before = BytesRead();
    ForgetOpenCalendar();
    auto warm = platform::Calendar::Open();
    ASSERT_TRUE(warm.ok());
    const std::uint64_t today = LocalFileTime(kClock) / kDay * kDay;
    auto walk = warm->OccurrencesEndingFrom(today);
    platform::CalendarOccurrence o;
    std::size_t found = 0;
    while (walk.Next(o) && o.start < LocalFileTime(kClock) + kDay / 4)
        ++found;
    const std::uint64_t read = BytesRead() - before;

    EXPECT_GT(found, 0u);
    EXPECT_EQ(DeviceCalendarParses(), parses) << "answered from the cache alone";
    EXPECT_LT(read, static_cast<std::uint64_t>(cache.st_size) / 20)
        << "of a cache of " << cache.st_size << " bytes, its front and one of its 69 days";
    EXPECT_LT(read, static_cast<std::uint64_t>(calendar.st_size) / 2)
        << "not the calendar's " << calendar.st_size << " bytes of text";
}

INSTANTIATE_TEST_SUITE_P(Sizes, CalendarCacheReadTest,
                         ::testing::Values(Size{"500", 500}, Size{"50000", 50000}),
                         [](const auto& size) { return std::string(size.param.what); });

}  // namespace
