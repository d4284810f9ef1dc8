#include "platform/base/Time.h"

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {

constexpr std::int64_t kFileTimeUnixEpoch =
    116444736000000000LL;  // 1970-01-01 in 100 ns since 1601

std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t z, int& y, unsigned& m, unsigned& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t yy = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<int>(yy + (m <= 2));
}

// Milliseconds of a wall-clock time counted as if it were UTC: the arithmetic behind file times.
std::int64_t NaiveMs(const SYSTEMTIME& t) {
    std::int64_t days = DaysFromCivil(t.wYear, t.wMonth, t.wDay);
    return ((days * 24 + t.wHour) * 60 + t.wMinute) * 60000LL + t.wSecond * 1000LL +
           t.wMilliseconds;
}

SYSTEMTIME FromNaiveMs(std::int64_t ms) {
    std::int64_t days = ms >= 0 ? ms / 86400000 : -((-ms + 86399999) / 86400000);
    std::int64_t rest = ms - days * 86400000;
    int y;
    unsigned m, d;
    CivilFromDays(days, y, m, d);
    SYSTEMTIME t{};
    t.wYear = static_cast<WORD>(y);
    t.wMonth = static_cast<WORD>(m);
    t.wDay = static_cast<WORD>(d);
    t.wDayOfWeek = static_cast<WORD>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
    t.wHour = static_cast<WORD>(rest / 3600000);
    t.wMinute = static_cast<WORD>(rest / 60000 % 60);
    t.wSecond = static_cast<WORD>(rest / 1000 % 60);
    t.wMilliseconds = static_cast<WORD>(rest % 1000);
    return t;
}

bool LeapYear(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

bool Valid(const SYSTEMTIME& t) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (t.wYear < 1601 || t.wYear > 30827 || t.wMonth < 1 || t.wMonth > 12 || t.wDay < 1)
        return false;
    int days = kDays[t.wMonth - 1] + (t.wMonth == 2 && LeapYear(t.wYear) ? 1 : 0);
    return t.wDay <= days && t.wHour < 24 && t.wMinute < 60 && t.wSecond < 60 &&
           t.wMilliseconds < 1000;
}

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// The host zone's offset from UTC, in seconds, at a moment.
long ZoneOffsetAt(time_t moment) {
    struct tm local {};
    localtime_r(&moment, &local);
    return local.tm_gmtoff;
}

// A local wall-clock time read with the zone's offsets from a day before and a day after, which
// lie on either side of any change of clocks near this time: its earliest moment (the first pass
// of a time the clocks pass twice), or none for a time they skip. mktime leaves both choices to
// the C library.
struct LocalReading {
    std::int64_t naive;  // the wall clock in seconds, as if UTC
    long before;
    long after;
    std::optional<std::int64_t> earliest;
};

LocalReading ReadLocal(const SYSTEMTIME& t) {
    LocalReading r;
    r.naive = (NaiveMs(t) - t.wMilliseconds) / 1000;
    r.before = ZoneOffsetAt(static_cast<time_t>(r.naive - 86400));
    r.after = ZoneOffsetAt(static_cast<time_t>(r.naive + 86400));
    for (long offset : {r.before, r.after}) {
        std::int64_t candidate = r.naive - offset;
        if (ZoneOffsetAt(static_cast<time_t>(candidate)) == offset &&
            (!r.earliest || candidate < *r.earliest))
            r.earliest = candidate;
    }
    return r;
}

}  // namespace

std::int64_t HostNowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::uint64_t FileTimeValue(const FILETIME& ft) {
    return (static_cast<std::uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

FILETIME MakeFileTime(std::uint64_t value) {
    return FILETIME{static_cast<DWORD>(value & 0xFFFFFFFFu), static_cast<DWORD>(value >> 32)};
}

std::int64_t MsFromFileTime(std::uint64_t utcFileTime) {
    return FloorDiv(
        static_cast<std::int64_t>(utcFileTime & 0x7FFFFFFFFFFFFFFFull) - kFileTimeUnixEpoch, 10000);
}

std::uint64_t FileTimeFromMs(std::int64_t ms) {
    std::int64_t units = kFileTimeUnixEpoch + ms * 10000;
    return units < 0 ? 0 : static_cast<std::uint64_t>(units);
}

SYSTEMTIME UtcTimeFromMs(std::int64_t ms) {
    return FromNaiveMs(ms);
}

SYSTEMTIME LocalTimeFromMs(std::int64_t ms) {
    time_t seconds = static_cast<time_t>(ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000));
    struct tm local {};
    localtime_r(&seconds, &local);
    SYSTEMTIME t{};
    t.wYear = static_cast<WORD>(local.tm_year + 1900);
    t.wMonth = static_cast<WORD>(local.tm_mon + 1);
    t.wDay = static_cast<WORD>(local.tm_mday);
    t.wDayOfWeek = static_cast<WORD>(local.tm_wday);
    t.wHour = static_cast<WORD>(local.tm_hour);
    t.wMinute = static_cast<WORD>(local.tm_min);
    t.wSecond = static_cast<WORD>(local.tm_sec);
    t.wMilliseconds = static_cast<WORD>(ms - static_cast<std::int64_t>(seconds) * 1000);
    return t;
}

std::int64_t MsFromLocalTime(const SYSTEMTIME& t) {
    // A time that never occurs (clocks going forward) is read with the offset from before the
    // change, so it lands as far after the change as it was meant to lie after the time the
    // clocks jumped from (02:30 becomes 03:30).
    LocalReading r = ReadLocal(t);
    return r.earliest.value_or(r.naive - r.before) * 1000 + t.wMilliseconds;
}

std::int64_t FirstMsAtOrAfterLocalTime(const SYSTEMTIME& t) {
    LocalReading r = ReadLocal(t);
    if (r.earliest)
        return *r.earliest * 1000 + t.wMilliseconds;
    // Skipped: the clocks jump at the first moment whose local reading is past the time.
    std::int64_t low = r.naive - std::max(r.before, r.after);
    std::int64_t high = r.naive - std::min(r.before, r.after);
    while (low < high) {
        std::int64_t middle = low + (high - low) / 2;
        if (middle + ZoneOffsetAt(static_cast<time_t>(middle)) >= r.naive)
            high = middle;
        else
            low = middle + 1;
    }
    return low * 1000;
}

std::string FormatLocalTime(const SYSTEMTIME& t) {
    if (t.wYear > 9999 || t.wMonth > 99 || t.wDay > 99 || t.wHour > 99 || t.wMinute > 99 ||
        t.wSecond > 99) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%04u-%02u-%02uT%02u:%02u:%02u", t.wYear, t.wMonth, t.wDay,
                      t.wHour, t.wMinute, t.wSecond);
        return buf;
    }
    // Digit by digit rather than through printf: every journal line is stamped with it.
    std::string text = "0000-00-00T00:00:00";
    auto put = [&](std::size_t last, unsigned value, int digits) {
        for (int i = 0; i < digits; ++i, value /= 10)
            text[last - static_cast<std::size_t>(i)] = static_cast<char>('0' + value % 10);
    };
    put(3, t.wYear, 4);
    put(6, t.wMonth, 2);
    put(9, t.wDay, 2);
    put(12, t.wHour, 2);
    put(15, t.wMinute, 2);
    put(18, t.wSecond, 2);
    return text;
}

std::string FormatLocalMoment(std::int64_t ms) {
    SYSTEMTIME local = LocalTimeFromMs(ms);
    std::string text = FormatLocalTime(local);
    const std::int64_t seconds = FloorDiv(ms, 1000);
    const std::int64_t naive = FloorDiv(NaiveMs(local), 1000);
    const long own = ZoneOffsetAt(static_cast<time_t>(seconds));
    for (long other : {ZoneOffsetAt(static_cast<time_t>(naive - 86400)),
                       ZoneOffsetAt(static_cast<time_t>(naive + 86400))}) {
        if (other != own && ZoneOffsetAt(static_cast<time_t>(naive - other)) == other) {
            char offset[32];
            long minutes = own / 60;
            std::snprintf(offset, sizeof offset, "%c%02ld:%02ld", minutes < 0 ? '-' : '+',
                          std::labs(minutes) / 60, std::labs(minutes) % 60);
            return text + offset;
        }
    }
    return text;
}

std::optional<SYSTEMTIME> ParseLocalTime(std::string_view text) {
    // Exactly YYYY-MM-DDTHH:MM:SS: digits where digits belong, nothing before or after.
    static constexpr std::string_view kShape = "dddd-dd-ddTdd:dd:dd";
    if (text.size() != kShape.size())
        return std::nullopt;
    for (std::size_t i = 0; i < text.size(); ++i) {
        bool digit = text[i] >= '0' && text[i] <= '9';
        if (kShape[i] == 'd' ? !digit : text[i] != kShape[i])
            return std::nullopt;
    }
    auto number = [&](std::size_t at, std::size_t count) {
        WORD value = 0;
        for (std::size_t i = at; i < at + count; ++i)
            value = static_cast<WORD>(value * 10 + (text[i] - '0'));
        return value;
    };
    SYSTEMTIME t{};
    t.wYear = number(0, 4);
    t.wMonth = number(5, 2);
    t.wDay = number(8, 2);
    t.wHour = number(11, 2);
    t.wMinute = number(14, 2);
    t.wSecond = number(17, 2);
    if (!Valid(t))
        return std::nullopt;
    t.wDayOfWeek = FromNaiveMs(NaiveMs(t)).wDayOfWeek;
    return t;
}

}  // namespace platform

using namespace platform;

BOOL SystemTimeToFileTime(const SYSTEMTIME* time, FILETIME* fileTime) {
    if (!time || !fileTime || !Valid(*time))
        return FALSE;
    std::int64_t units = kFileTimeUnixEpoch + NaiveMs(*time) * 10000;
    *fileTime = MakeFileTime(static_cast<std::uint64_t>(units));
    return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME* fileTime, SYSTEMTIME* time) {
    if (!fileTime || !time)
        return FALSE;
    std::uint64_t units = FileTimeValue(*fileTime);
    if (units > 0x7FFFFFFFFFFFFFFFull)
        return FALSE;
    std::int64_t ms = FloorDiv(static_cast<std::int64_t>(units) - kFileTimeUnixEpoch, 10000);
    *time = FromNaiveMs(ms);
    return TRUE;
}

INT SystemTimeToVariantTime(const SYSTEMTIME* time, double* variantTime) {
    if (!time || !variantTime || !Valid(*time))
        return FALSE;
    std::int64_t days =
        DaysFromCivil(time->wYear, time->wMonth, time->wDay) - DaysFromCivil(1899, 12, 30);
    double fraction = (time->wHour * 3600.0 + time->wMinute * 60.0 + time->wSecond) / 86400.0;
    // Before the epoch the fraction counts away from day 0, as automation dates do.
    *variantTime = days >= 0 ? days + fraction : days - fraction;
    return TRUE;
}

INT VariantTimeToSystemTime(double variantTime, SYSTEMTIME* time) {
    if (!time || !std::isfinite(variantTime))
        return FALSE;
    double whole = std::trunc(variantTime);
    double fraction = std::fabs(variantTime - whole);
    auto seconds = static_cast<std::int64_t>(std::llround(fraction * 86400.0));
    std::int64_t days = static_cast<std::int64_t>(whole) + DaysFromCivil(1899, 12, 30);
    // The fraction always counts forward from the start of its day, so a time of day that
    // rounds up to midnight belongs to the next day, on either side of day 0.
    if (seconds >= 86400) {
        seconds -= 86400;
        days += 1;
    }
    *time = FromNaiveMs(days * 86400000 + seconds * 1000);
    return TRUE;
}

DWORD GetTickCount() {
    using namespace std::chrono;
    return static_cast<DWORD>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}
