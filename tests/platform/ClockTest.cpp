// The device clock and the platform's time arithmetic: file times, automation dates, local
// times across changes of the clocks.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <string>

#include "platform/clock/Clock.h"
#include "support/TempDevice.h"

namespace {

// Fills in the fields unchecked, so a test can also build dates that do not exist, such as month
// 13. The day of the week stays 0, which means a right weekday in a result was worked out by the
// platform.
SYSTEMTIME At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    SYSTEMTIME t{};
    t.wYear = static_cast<WORD>(y);
    t.wMonth = static_cast<WORD>(mo);
    t.wDay = static_cast<WORD>(d);
    t.wHour = static_cast<WORD>(h);
    t.wMinute = static_cast<WORD>(mi);
    t.wSecond = static_cast<WORD>(s);
    t.wMilliseconds = static_cast<WORD>(ms);
    return t;
}

// Runs the test in a time zone, and puts the old one back.
class Zone {
  public:
    // Keeps the old value before overwriting it. The C library reads TZ when tzset is called, so
    // changing the variable alone is not enough.
    explicit Zone(const char* tz) {
        if (const char* old = getenv("TZ"))
            old_ = old;
        setenv("TZ", tz, 1);
        tzset();
    }
    ~Zone() {
        if (old_.empty())
            unsetenv("TZ");
        else
            setenv("TZ", old_.c_str(), 1);
        tzset();
    }

  private:
    // Stays empty when TZ was not set, and the destructor then removes the variable.
    std::string old_;
};

// Sets the clock in local time and reads it back both as local time and as UTC, in a fixed zone so
// that the result does not depend on the machine.
TEST(Clock, TheDeviceTimeIsSetAndRunsOn) {
    mxbtest::TempDevice device;
    Zone zone("Europe/Berlin");
    ASSERT_TRUE(platform::SetDeviceLocalTime(At(2026, 12, 18, 18, 0, 0)));
    SYSTEMTIME now;
    GetLocalTime(&now);
    // The clock runs on from the time set; this test takes far less than a minute.
    EXPECT_EQ(platform::FormatLocalTime(now).substr(0, 16), "2026-12-18T18:00");
    EXPECT_EQ(now.wDayOfWeek, 5) << "a Friday";
    SYSTEMTIME utc;
    GetSystemTime(&utc);
    // 18:00 in Berlin in December, less one hour, is 17:00 UTC.
    EXPECT_EQ(utc.wHour, 17) << "Berlin is an hour ahead in winter";
    EXPECT_FALSE(platform::SetDeviceLocalTime(At(2026, 2, 29, 12)));  // not a leap year
}

// File times count 100 ns steps from 1601, automation dates count days from 1899-12-30. For
// 1970-01-01 that is 134774 days of 864000000000 steps, or 116444736000000000, and 134774 - 109205
// = 25569 days. At 18:00 the fraction is 18 / 24 = 0.75.
TEST(Clock, FileTimesAndAutomationDates) {
    struct Case {
        SYSTEMTIME time;
        std::uint64_t fileTime;
        double variant;
    } cases[] = {
        {At(1601, 1, 1), 0, -109205.0},
        {At(1899, 12, 30), 94353120000000000ULL, 0.0},
        {At(1899, 12, 29, 6), 94352472000000000ULL, -1.25},  // the fraction counts forward
        {At(1970, 1, 1), 116444736000000000ULL, 25569.0},
        {At(2026, 12, 18, 18, 0, 0), 134420904000000000ULL, 46374.75},
        {At(2024, 2, 29, 23, 59, 59, 500), 133537247995000000ULL, 45351.0 + 86399.0 / 86400.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(platform::FormatLocalTime(c.time));
        FILETIME ft{};
        ASSERT_TRUE(SystemTimeToFileTime(&c.time, &ft));
        EXPECT_EQ(platform::FileTimeValue(ft), c.fileTime);
        SYSTEMTIME back{};
        ASSERT_TRUE(FileTimeToSystemTime(&ft, &back));
        EXPECT_EQ(platform::FormatLocalTime(back), platform::FormatLocalTime(c.time));
        // The comparison of texts goes no finer than seconds, so the milliseconds are checked by
        // themselves.
        EXPECT_EQ(back.wMilliseconds, c.time.wMilliseconds);
        double variant = 0;
        ASSERT_TRUE(SystemTimeToVariantTime(&c.time, &variant));
        // The tolerance is about 0.09 ms, far below the half second of the last case, so this also
        // shows that milliseconds are left out of an automation date.
        EXPECT_NEAR(variant, c.variant, 1e-9);
        // Starts from the table's number and not from the one just computed, so an error in one
        // direction cannot cancel out the same error in the other.
        ASSERT_TRUE(VariantTimeToSystemTime(c.variant, &back));
        EXPECT_EQ(platform::FormatLocalTime(back), platform::FormatLocalTime(c.time));
    }
    FILETIME tiny = platform::MakeFileTime(1);  // 100 ns after the start of the count
    SYSTEMTIME start{};
    ASSERT_TRUE(FileTimeToSystemTime(&tiny, &start));
    EXPECT_EQ(platform::FormatLocalTime(start), "1601-01-01T00:00:00");
    EXPECT_EQ(start.wMilliseconds, 0);
    SYSTEMTIME rounded{};
    // The whole part -1 is Dec 29, and the fraction .9999999999 of a day is within 0.01 ms of
    // midnight. Rounding to the second gives 24:00, which has to carry into the next day.
    ASSERT_TRUE(VariantTimeToSystemTime(-1.9999999999, &rounded));
    EXPECT_EQ(platform::FormatLocalTime(rounded), "1899-12-30T00:00:00")
        << "the last instant of Dec 29 rounds up";
    SYSTEMTIME bad = At(2026, 13, 1);
    FILETIME ignored;
    EXPECT_FALSE(SystemTimeToFileTime(&bad, &ignored));
}

// In the skipped hour the winter offset still applies: 02:30 less one hour is 01:30 UTC, which the
// clocks show as 03:30. In the hour that occurs twice the summer offset wins: 02:30 less two hours
// is 00:30 UTC.
TEST(Clock, LocalTimesAcrossChangesOfTheClocks) {
    Zone zone("Europe/Berlin");
    struct Case {
        SYSTEMTIME local;
        const char* utc;
        const char* why;
    } cases[] = {
        {At(2026, 1, 15, 12), "2026-01-15T11:00:00", "winter: one hour ahead"},
        {At(2026, 7, 15, 12), "2026-07-15T10:00:00", "summer: two hours ahead"},
        {At(2026, 3, 29, 2, 30), "2026-03-29T01:30:00",
         "skipped at the change: read as 03:30 summer time"},
        {At(2026, 3, 29, 3, 0), "2026-03-29T01:00:00", "the first minute of summer time"},
        {At(2026, 10, 25, 2, 30), "2026-10-25T00:30:00", "occurs twice: the earlier one"},
        {At(2026, 10, 25, 3, 0), "2026-10-25T02:00:00", "after the change"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        std::int64_t ms = platform::MsFromLocalTime(c.local);
        time_t seconds = static_cast<time_t>(ms / 1000);
        struct tm utc {};
        // The C library's own UTC breakdown gives the expected text, independent of the platform
        // code under test and of the zone set above.
        gmtime_r(&seconds, &utc);
        char text[32];
        strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
        EXPECT_EQ(std::string(text), c.utc);
    }
    // A skipped time does not survive the way there and back: it returns as the time the clocks
    // really showed.
    SYSTEMTIME back = platform::LocalTimeFromMs(platform::MsFromLocalTime(At(2026, 3, 29, 2, 30)));
    EXPECT_EQ(platform::FormatLocalTime(back), "2026-03-29T03:30:00");
}

// The format is fixed to the character, and the date must exist in the calendar; an accepted text
// is written back unchanged.
TEST(Clock, TimeTexts) {
    struct Case {
        const char* text;
        bool ok;
    } cases[] = {
        {"2026-12-18T18:00:05", true},   {"2024-02-29T00:00:00", true},
        {"2026-02-29T00:00:00", false},   // no such day
        {"2026-12-18 18:00:05", false},   // a blank for the T
        {"2026-12-18T18:00", false},      // no seconds
        {"2026-12-18T18:00:05Z", false},  // something after
        {"2026-+1-18T18:00:05", false},   // a sign is no digit
        {"2026-12-18T24:00:00", false},   // no hour 24
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto parsed = platform::ParseLocalTime(c.text);
        // An assertion, because the parsed value is read below and there is none for a refused
        // text.
        ASSERT_EQ(parsed.has_value(), c.ok);
        if (c.ok) {
            EXPECT_EQ(platform::FormatLocalTime(*parsed), c.text);
        }
    }
    // The text holds no weekday, so the parser works it out from the date.
    EXPECT_EQ(platform::ParseLocalTime("2026-12-18T18:00:05")->wDayOfWeek, 5);
}

}  // namespace
