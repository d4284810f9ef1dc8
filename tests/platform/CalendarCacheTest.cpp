// The cache that a parse of the device's calendar leaves in D/calendar.cache for the processes
// after it: the same answers as the parse itself, from the cache and past it; a cache that is
// not the file's own, whole, is read as none and made again; one that cannot be written is
// no error.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/Text.h"
#include "platform/calendar/Calendar.h"
#include "platform/calendar/CalendarCache.h"
#include "platform/storage/DeviceFaults.h"
#include "support/BrokenStorage.h"
#include "support/TempDevice.h"
#include "support/TestCalendar.h"

namespace {

namespace fs = std::filesystem;
using mxbtest::LocalFileTime;
using mxbtest::LocalText;
using platform::calendar::DeviceCalendarParses;
using platform::calendar::ForgetOpenCalendar;

constexpr std::uint64_t kDay = 86400ULL * 10000000ULL;

// Recurring series in a zone of the file's own and in floating time, an instance moved and one
// left out, all-day events, a dense hourly series, an event over many days, a cancelled one and
// one that cannot be read.
const char* const kBody =
    "BEGIN:VTIMEZONE\nTZID:Pacific Standard Time\n"
    "BEGIN:STANDARD\nDTSTART:16010101T020000\nTZOFFSETFROM:-0700\nTZOFFSETTO:-0800\n"
    "RRULE:FREQ=YEARLY;INTERVAL=1;BYDAY=1SU;BYMONTH=11\nEND:STANDARD\n"
    "BEGIN:DAYLIGHT\nDTSTART:16010101T020000\nTZOFFSETFROM:-0800\nTZOFFSETTO:-0700\n"
    "RRULE:FREQ=YEARLY;INTERVAL=1;BYDAY=2SU;BYMONTH=3\nEND:DAYLIGHT\nEND:VTIMEZONE\n"
    "BEGIN:VEVENT\nUID:p\nSUMMARY:Pacific weekly\nCATEGORIES:Meeting,Customer\n"
    "DTSTART;TZID=Pacific Standard Time:20250103T080000\n"
    "DTEND;TZID=Pacific Standard Time:20250103T093000\nRRULE:FREQ=WEEKLY;BYDAY=MO,FR\n"
    "END:VEVENT\n"
    "BEGIN:VEVENT\nUID:d\nSUMMARY:Daily\nX-MICROSOFT-CDO-BUSYSTATUS:OOF\n"
    "DTSTART:20250301T091500\nDURATION:PT1H\nRRULE:FREQ=DAILY;COUNT=400\n"
    "EXDATE:20250322T091500\nEND:VEVENT\n"
    "BEGIN:VEVENT\nUID:d\nSUMMARY:Daily moved\nRECURRENCE-ID:20250325T091500\n"
    "DTSTART:20250325T140000\nDURATION:PT2H\nEND:VEVENT\n"
    "BEGIN:VEVENT\nUID:h\nSUMMARY:Hourly\nTRANSP:TRANSPARENT\nDTSTART:20250315T000000Z\n"
    "DURATION:PT20M\nRRULE:FREQ=HOURLY;INTERVAL=3\nEND:VEVENT\n"
    "BEGIN:VEVENT\nUID:a\nSUMMARY:Holiday\nDTSTART;VALUE=DATE:20250328\n"
    "DTEND;VALUE=DATE:20250331\nEND:VEVENT\n"
    "BEGIN:VEVENT\nUID:y\nSUMMARY:Birthday\nDTSTART;VALUE=DATE:20240401\n"
    "RRULE:FREQ=YEARLY\nEND:VEVENT\n"
    "BEGIN:VEVENT\nUID:l\nSUMMARY:Long\nSTATUS:TENTATIVE\nDTSTART:20250210T120000Z\n"
    "DTEND:20250610T120000Z\nEND:VEVENT\n"
    "BEGIN:VEVENT\nUID:c\nSUMMARY:Cancelled\nSTATUS:CANCELLED\nDTSTART:20250321T100000\n"
    "END:VEVENT\n"
    "BEGIN:VEVENT\nUID:b\nSUMMARY:Broken\nEND:VEVENT\n";

constexpr const char* kClock = "2025-03-20T10:00:00";
constexpr const char* kFirstDay = "2025-03-12T00:00:00";  // 8 days before the clock's day
constexpr const char* kLastDay = "2025-05-19T00:00:00";   // 60 days after it

std::string Describe(const platform::CalendarOccurrence& o) {
    return LocalText(o.start) + " " + LocalText(o.end) + " " + mxbtest::MomentText(o.startUtc) +
           " " + mxbtest::MomentText(o.endUtc) + " " + std::to_string(o.busyStatus) +
           (o.allDay ? " all day [" : " [") + platform::ToUtf8(o.categories) + "] " +
           platform::ToUtf8(o.summary);
}

std::vector<std::string> Take(const platform::Calendar& calendar, std::uint64_t endsFrom,
                              std::size_t count) {
    std::vector<std::string> found;
    auto walk = calendar.OccurrencesEndingFrom(endsFrom);
    platform::CalendarOccurrence o;
    while (found.size() < count && walk.Next(o))
        found.push_back(Describe(o));
    return found;
}

// The walk up to the first occurrence that starts after lastStart, as the program's questions
// walk.
std::vector<std::string> TakeUntil(const platform::Calendar& calendar, std::uint64_t endsFrom,
                                   std::uint64_t lastStart) {
    std::vector<std::string> found;
    auto walk = calendar.OccurrencesEndingFrom(endsFrom);
    platform::CalendarOccurrence o;
    while (walk.Next(o)) {
        found.push_back(Describe(o));
        if (o.start > lastStart)
            break;
    }
    return found;
}

std::vector<std::string> Skips(const platform::Calendar& calendar) {
    std::vector<std::string> skips;
    for (const platform::CalendarSkip& skip : calendar.Skipped())
        skips.push_back(platform::DescribeSkip(skip));
    return skips;
}

std::vector<std::string> Appointments(const platform::Calendar& calendar, std::uint64_t from) {
    std::vector<std::string> found;
    for (const platform::CalendarOccurrence& o : calendar.AppointmentsStartingFrom(from))
        found.push_back(Describe(o));
    return found;
}

// The device's calendar as a new process opens it.
platform::Calendar OpenAnew() {
    ForgetOpenCalendar();
    auto calendar = platform::Calendar::Open();
    EXPECT_TRUE(calendar.ok());
    return calendar.value();
}

std::vector<std::string> FolderEntries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class CalendarCacheTest : public ::testing::Test {
  protected:
    void SetUp() override {
        mxbtest::WriteDeviceCalendar(mxbtest::IcsCalendar(kBody));
        mxbtest::SetDeviceClock(kClock);
        auto plain = platform::Calendar::Read(CalendarFile());
        ASSERT_TRUE(plain.ok());
        plain_ = plain.value();
    }
    fs::path CalendarFile() const { return device_.Folder() / "calendar.ics"; }
    fs::path CacheFile() const { return device_.Folder() / "calendar.cache"; }
    // The walk from the first day as the file itself gives it.
    std::vector<std::string> Expected(std::size_t count = 40) const {
        return Take(*plain_, LocalFileTime(kFirstDay), count);
    }

    mxbtest::TempDevice device_;
    mxbtest::HostZone zone_{"Europe/Berlin"};
    std::optional<platform::Calendar> plain_;  // read on its own: never from a cache
};

TEST_F(CalendarCacheTest, AnswersAsTheParseDoesFromTheCacheAndPastIt) {
    OpenAnew();
    struct stat st;
    ASSERT_EQ(stat(CacheFile().c_str(), &st), 0) << "the parse leaves a cache";
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "private to the user, as the device is";

    const std::size_t parses = DeviceCalendarParses();
    const platform::Calendar cached = OpenAnew();
    EXPECT_EQ(cached.AppointmentCount(), plain_->AppointmentCount());
    EXPECT_EQ(Skips(cached), Skips(*plain_));
    ASSERT_EQ(Skips(cached).size(), 1u);
    for (std::uint64_t day = LocalFileTime(kFirstDay); day <= LocalFileTime(kLastDay);
         day += kDay) {
        SCOPED_TRACE(LocalText(day));
        // From the day's midnight to a day and a half after it: the run's questions.
        const std::uint64_t last = day + kDay * 3 / 2;
        const std::vector<std::string> expected = TakeUntil(*plain_, day, last);
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(TakeUntil(cached, day, last), expected);
    }
    EXPECT_EQ(DeviceCalendarParses(), parses) << "every day of the window from the cache alone";

    struct Question {
        const char* what;
        std::uint64_t endsFrom;
        std::size_t count;
    };
    const Question questions[] = {
        {"a walk past what the cache keeps of its day", LocalFileTime(kClock) / kDay * kDay, 3000},
        {"a walk from the day after the window", LocalFileTime(kLastDay) + kDay, 200},
        {"a walk from the day before the window", LocalFileTime(kFirstDay) - kDay, 200},
        {"a walk from long before it", LocalFileTime("2024-03-31T00:00:00"), 200},
        {"a walk from a moment that is no midnight", LocalFileTime(kClock), 200},
    };
    for (const Question& q : questions) {
        SCOPED_TRACE(q.what);
        const std::vector<std::string> expected = Take(*plain_, q.endsFrom, q.count);
        ASSERT_EQ(expected.size(), q.count);
        EXPECT_EQ(Take(cached, q.endsFrom, q.count), expected);
    }
    const std::uint64_t year = LocalFileTime("2025-01-01T00:00:00");
    EXPECT_EQ(Appointments(cached, year), Appointments(*plain_, year));
    EXPECT_EQ(DeviceCalendarParses(), parses + 1) << "the text is parsed once, when first needed";
}

TEST_F(CalendarCacheTest, ACacheThatIsNotTheFilesOwnWholeIsReadAsNoneAndMadeAgain) {
    // Caches of another file and of another zone, then the file's own.
    mxbtest::WriteDeviceCalendar(mxbtest::IcsCalendar(
        "BEGIN:VEVENT\nUID:o\nSUMMARY:Other\nDTSTART:20250320T120000\nEND:VEVENT\n"));
    OpenAnew();
    const std::string otherFile = mxbtest::ReadHostFile(CacheFile());
    mxbtest::WriteDeviceCalendar(mxbtest::IcsCalendar(kBody));
    std::string otherZone;
    {
        mxbtest::HostZone zone("America/New_York");
        OpenAnew();
        otherZone = mxbtest::ReadHostFile(CacheFile());
    }
    OpenAnew();
    const std::string good = mxbtest::ReadHostFile(CacheFile());
    ASSERT_GT(good.size(), platform::calendar::kCacheHeaderSize);
    ASSERT_NE(good, otherZone);

    auto changed = [&](std::size_t at) {
        std::string bytes = good;
        bytes[at] = static_cast<char>(bytes[at] ^ 0x01);
        return bytes;
    };
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"empty", ""},
        {"its header alone", good.substr(0, platform::calendar::kCacheHeaderSize)},
        {"cut short by a byte", good.substr(0, good.size() - 1)},
        {"cut to half", good.substr(0, good.size() / 2)},
        {"a byte more", good + "x"},
        {"a byte of the content changed", changed(good.size() / 2)},
        {"a byte of the source changed", changed(platform::calendar::kCacheHeaderSize + 3)},
        {"another magic", changed(0)},
        {"another version", changed(8)},
        {"another checksum", changed(12)},
        {"another file's", otherFile},
        {"another zone's", otherZone},
        {"no cache at all", "text of some other program\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mxbtest::WriteHostFile(CacheFile(), c.bytes);
        const std::size_t parses = DeviceCalendarParses();
        const platform::Calendar calendar = OpenAnew();
        EXPECT_EQ(Take(calendar, LocalFileTime(kFirstDay), 40), Expected());
        EXPECT_EQ(calendar.AppointmentCount(), plain_->AppointmentCount());
        EXPECT_EQ(DeviceCalendarParses(), parses + 1) << "parsed as without a cache";
        EXPECT_EQ(mxbtest::ReadHostFile(CacheFile()), good) << "and the cache made again";
    }
}

// A body that passes the checksum yet says anything: every byte of a small cache changed in
// turn. Whatever it says is taken (the checksum is what tells), but no count or index it holds
// reads past the bytes or the tables that are there.
TEST_F(CalendarCacheTest, NoCountOrIndexOfACacheReachesPastItsBytes) {
    mxbtest::WriteDeviceCalendar(mxbtest::IcsCalendar(
        "BEGIN:VEVENT\nUID:d\nSUMMARY:Daily\nCATEGORIES:Work\nDTSTART:20250301T091500\n"
        "DURATION:PT1H\nRRULE:FREQ=DAILY;COUNT=3\nEND:VEVENT\n"
        "BEGIN:VEVENT\nUID:s\nSUMMARY:Single\nDTSTART:20250319T100000\nEND:VEVENT\n"));
    OpenAnew();
    const std::string good = mxbtest::ReadHostFile(CacheFile());
    const std::string body = good.substr(platform::calendar::kCacheHeaderSize);
    ASSERT_FALSE(body.empty());
    // Refused writes keep the changed cache in place and the loop quick.
    fs::permissions(device_.Folder(), fs::perms::owner_read | fs::perms::owner_exec);
    for (std::size_t at = 0; at < body.size(); ++at) {
        for (unsigned char value : {0x00, 0xFF}) {
            std::string changed = body;
            changed[at] = static_cast<char>(value);
            mxbtest::WriteHostFile(CacheFile(), platform::calendar::SealCache(changed));
            const platform::Calendar calendar = OpenAnew();
            Take(calendar, LocalFileTime(kFirstDay), 10);
            calendar.Skipped();
        }
    }
    fs::permissions(device_.Folder(), fs::perms::owner_all);
}

TEST_F(CalendarCacheTest, ACacheThatCannotBeWrittenIsNoErrorAndChangesNothing) {
    const std::size_t faults = platform::DeviceFaults().size();
    // A folder in place of the cache: it cannot be read or replaced.
    fs::create_directory(CacheFile());
    EXPECT_EQ(Take(OpenAnew(), LocalFileTime(kFirstDay), 40), Expected());
    EXPECT_TRUE(fs::is_directory(CacheFile()));
    fs::remove(CacheFile());

    const std::vector<std::string> before = FolderEntries(device_.Folder());
    // A device folder without the right to write in it.
    fs::permissions(device_.Folder(), fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(Take(OpenAnew(), LocalFileTime(kFirstDay), 40), Expected());
    fs::permissions(device_.Folder(), fs::perms::owner_all);
    EXPECT_EQ(FolderEntries(device_.Folder()), before);

    // A read-only file system, whoever writes.
    if (std::string why = mxbtest::PrivateMounts(); !why.empty())
        GTEST_SKIP() << why;
    {
        mxbtest::ReadOnlyMount readOnly(device_.Folder());
        if (!readOnly.Mounted())
            GTEST_SKIP() << readOnly.Error();
        EXPECT_EQ(Take(OpenAnew(), LocalFileTime(kFirstDay), 40), Expected());
    }
    EXPECT_EQ(FolderEntries(device_.Folder()), before) << "no cache, nothing left beside it";
    EXPECT_EQ(platform::DeviceFaults().size(), faults) << "no refusal of the device's noted";
}

}  // namespace

namespace {

TEST_F(CalendarCacheTest, ACacheThatHoldsTooFewOfTheComingDaysIsMadeAgain) {
    OpenAnew();
    std::string made = mxbtest::ReadHostFile(CacheFile());
    ASSERT_FALSE(made.empty());
    // Fifty-five days on, the calendar still the same file: the next week is past the cache.
    mxbtest::SetDeviceClock("2025-05-14T10:00:00");
    std::size_t parses = DeviceCalendarParses();
    platform::Calendar later = OpenAnew();
    EXPECT_EQ(DeviceCalendarParses(), parses + 1) << "parsed, as the cache holds too little";
    EXPECT_NE(mxbtest::ReadHostFile(CacheFile()), made) << "a cache around the new day";
    EXPECT_EQ(Take(later, LocalFileTime("2025-05-15T00:00:00"), 20),
              Take(*plain_, LocalFileTime("2025-05-15T00:00:00"), 20));
    OpenAnew();
    EXPECT_EQ(DeviceCalendarParses(), parses + 1) << "the next process answers from it again";
}

}  // namespace
