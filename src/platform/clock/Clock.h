// The device clock: the host clock plus an offset kept in the device, read in the device's own
// time zone (the setting "clock.zone", an IANA name taken from the host's zone when the device
// is made), whatever TZ a process of the device was started with. Every time the program reads
// comes from here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/Result.h"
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

void GetLocalTime(SYSTEMTIME* time);
void GetSystemTime(SYSTEMTIME* time);  // UTC
BOOL SystemTimeToFileTime(const SYSTEMTIME* time, FILETIME* fileTime);
BOOL FileTimeToSystemTime(const FILETIME* fileTime, SYSTEMTIME* time);
// Automation dates: days since 30 December 1899, the time of day as the fraction.
INT SystemTimeToVariantTime(const SYSTEMTIME* time, double* variantTime);
INT VariantTimeToSystemTime(double variantTime, SYSTEMTIME* time);
// Milliseconds since the process's platform started counting (monotonic, not the device clock).
DWORD GetTickCount();
void Sleep(DWORD milliseconds);

namespace platform {

std::uint64_t FileTimeValue(const FILETIME& fileTime);
FILETIME MakeFileTime(std::uint64_t value);
// A UTC file time as Unix milliseconds (rounded down), and back.
std::int64_t MsFromFileTime(std::uint64_t utcFileTime);
std::uint64_t FileTimeFromMs(std::int64_t ms);

// The host's clock and the device's (the host's plus the device's offset), as milliseconds
// since the Unix epoch, UTC-based.
std::int64_t HostNowMs();
std::int64_t DeviceNowMs();
// Unix milliseconds as a UTC time, and local wall-clock time <-> Unix milliseconds in the
// host's time zone.
SYSTEMTIME UtcTimeFromMs(std::int64_t ms);
SYSTEMTIME LocalTimeFromMs(std::int64_t ms);
std::int64_t MsFromLocalTime(const SYSTEMTIME& local);
// The first moment at which the local clock reads `local` or later: the moment itself when it
// occurs (its first occurrence when the clocks pass it twice), and for a time that the clocks
// skip, the moment they jump over it. This is when something set for that wall-clock time is due.
std::int64_t FirstMsAtOrAfterLocalTime(const SYSTEMTIME& local);
// Makes the device's local time read `local` now (its first pass, when the clocks pass it twice);
// the clock then runs on.
Status SetDeviceLocalTime(const SYSTEMTIME& local);
// Makes the device's clock stand at a moment (Unix milliseconds) now.
Status SetDeviceTime(std::int64_t ms);

class Device;
// Makes this process read local times in the device's zone, when the device's setting changed
// since the process last looked (DeviceNowMs looks at every read of the clock).
void FollowDeviceZone(Device& device);

// The device's time zone, and the host's (TZ, else the system's, else "UTC"), as the device
// takes it when it is made.
std::string DeviceZone();
std::string HostZoneName();
// Whether a name is a time zone of the system's database (IANA names: "Europe/Berlin", "UTC").
bool IsZoneName(std::string_view name);
// Makes the device's time zone the named one; every process of the device reads local times in
// it from its next look at the clock on.
Status SetDeviceZone(const std::string& name);

// YYYY-MM-DDTHH:MM:SS, the spelling of the journal, the schedule and mxbdevice.
std::string FormatLocalTime(const SYSTEMTIME& time);
std::optional<SYSTEMTIME> ParseLocalTime(std::string_view text);
// The local time of a moment in that spelling, with the zone's offset from UTC ("+01:00") added
// when the clocks pass that local time twice, so that either pass can be told from the other.
std::string FormatLocalMoment(std::int64_t ms);

}  // namespace platform
