// Times and their arithmetic, which need no device: the phone's time structures and their
// conversions, the host's clock, and local times read in the zone this process runs in (TZ).
// The device's own clock is platform/storage/DeviceTime.h, the phone's calls that read it
// platform/clock.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/Types.h"

struct SYSTEMTIME {
    WORD wYear;
    WORD wMonth;
    WORD wDayOfWeek;  // 0 Sunday ... 6 Saturday
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};

// 100 ns units since 1 January 1601.
struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};

BOOL SystemTimeToFileTime(const SYSTEMTIME* time, FILETIME* fileTime);
BOOL FileTimeToSystemTime(const FILETIME* fileTime, SYSTEMTIME* time);
// Automation dates: days since 30 December 1899, the time of day as the fraction.
INT SystemTimeToVariantTime(const SYSTEMTIME* time, double* variantTime);
INT VariantTimeToSystemTime(double variantTime, SYSTEMTIME* time);
// Milliseconds since the process's platform started counting (monotonic, not the device clock).
DWORD GetTickCount();

namespace platform {

std::uint64_t FileTimeValue(const FILETIME& fileTime);
FILETIME MakeFileTime(std::uint64_t value);
// A UTC file time as Unix milliseconds (rounded down), and back.
std::int64_t MsFromFileTime(std::uint64_t utcFileTime);
std::uint64_t FileTimeFromMs(std::int64_t ms);

// The host's clock, as milliseconds since the Unix epoch, UTC-based.
std::int64_t HostNowMs();
// Unix milliseconds as a UTC time, and local wall-clock time <-> Unix milliseconds in the
// process's time zone.
SYSTEMTIME UtcTimeFromMs(std::int64_t ms);
SYSTEMTIME LocalTimeFromMs(std::int64_t ms);
std::int64_t MsFromLocalTime(const SYSTEMTIME& local);
// The first moment at which the local clock reads `local` or later: the moment itself when it
// occurs (its first occurrence when the clocks pass it twice), and for a time that the clocks
// skip, the moment they jump over it. This is when something set for that wall-clock time is due.
std::int64_t FirstMsAtOrAfterLocalTime(const SYSTEMTIME& local);

// YYYY-MM-DDTHH:MM:SS, the spelling of the journal, the schedule and mxbdevice.
std::string FormatLocalTime(const SYSTEMTIME& time);
std::optional<SYSTEMTIME> ParseLocalTime(std::string_view text);
// The local time of a moment in that spelling, with the zone's offset from UTC ("+01:00") added
// when the clocks pass that local time twice, so that either pass can be told from the other.
std::string FormatLocalMoment(std::int64_t ms);

}  // namespace platform
