// Counting the times of a series: wall-clock seconds, local and UTC file times, instance keys.
#include <algorithm>

#include "platform/calendar/CalendarStore.h"
#include "platform/clock/Clock.h"

namespace platform::calendar {

namespace {

// Times too early for a file time to hold come out as 0 instead of wrapping round to a huge
// unsigned value.
std::uint64_t FileTimeOfWallSeconds(std::int64_t seconds) {
    std::int64_t value = seconds * static_cast<std::int64_t>(kFileTimeSecond) + kFileTimeUnixEpoch;
    return value < 0 ? 0 : static_cast<std::uint64_t>(value);
}

// Rounds down before 1970 as well, where plain division would round towards zero: one tick before
// the epoch gives -1, not 0.
std::int64_t WallSecondsOfFileTime(std::uint64_t fileTime) {
    std::int64_t wall = static_cast<std::int64_t>(fileTime) - kFileTimeUnixEpoch;
    return wall >= 0 ? wall / static_cast<std::int64_t>(kFileTimeSecond)
                     : -((-wall + static_cast<std::int64_t>(kFileTimeSecond) - 1) /
                         static_cast<std::int64_t>(kFileTimeSecond));
}

// The device's wall clock at a moment, as a local file time.
std::uint64_t LocalFileTimeOfMoment(std::int64_t moment) {
    SYSTEMTIME local = LocalTimeFromMs(moment * 1000);
    FILETIME ft;
    // A date the conversion refuses gives 0, the same floor that FileTimeOfWallSeconds keeps.
    if (!SystemTimeToFileTime(&local, &ft))
        return 0;
    return FileTimeValue(ft);
}

// LocalFileTime and UtcFileTime of one time, a zoned time's moment worked out once for both.
void FileTimesOf(const icaltimetype& time, const TimeBase& base, std::uint64_t& local,
                 std::uint64_t& utc) {
    if (base.form != TimeForm::Zoned) {
        local = LocalFileTime(time, base);
        utc = UtcFileTime(time, base);
        return;
    }
    const std::int64_t moment = base.zone->MomentOf(WallSeconds(time));
    local = LocalFileTimeOfMoment(moment);
    utc = FileTimeOfWallSeconds(moment);
}

}  // namespace

// A local file time said the way a series counts its times.
icaltimetype SeriesTime(std::uint64_t localFileTime, const Series& series) {
    std::int64_t wall = WallSecondsOfFileTime(localFileTime);
    // A zoned series goes by way of the moment: with the device at UTC+1 and the zone at UTC+3,
    // 12:00 on the device is 11:00 UTC and 14:00 in the series. The other forms take the device's
    // wall clock as it stands.
    if (series.base.form == TimeForm::Zoned) {
        SYSTEMTIME local;
        FILETIME ft = MakeFileTime(localFileTime);
        FileTimeToSystemTime(&ft, &local);
        wall = series.base.zone->WallOf(MsFromLocalTime(local) / 1000);
    }
    return WallTime(wall, series.base.form == TimeForm::Date);
}

// Years run from March here, so a leap day falls at the end of its year and shifts no later month.
// 1970-01-01 counts as year 1969, era 4, yoe 369, doy 306, doe 135080, which makes day 0.
std::int64_t WallSeconds(const icaltimetype& time) {
    // Days from the civil date (libical's own conversion gives up before 1902).
    std::int64_t y = time.year - (time.month <= 2 ? 1 : 0);
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t m = time.month;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + time.day - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const std::int64_t days = era * 146097 + doe - 719468;
    if (time.is_date)
        return days * 86400;
    return days * 86400 + time.hour * 3600 + time.minute * 60 + time.second;
}

// The inverse of WallSeconds, with the same March-based years. A date drops whatever part of a day
// is left over.
icaltimetype WallTime(std::int64_t seconds, bool date) {
    std::int64_t days = DayNumber(seconds);
    std::int64_t rest = seconds - days * 86400;
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t doe = days - era * 146097;
    // The corrections keep the last day of a leap year in its own year: doe 1460 gives 1459 / 365
    // = 3, where 1460 / 365 would give 4.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March as 0: doy 31 gives mp 1, and the lines below make that 1 April.
    const std::int64_t mp = (5 * doy + 2) / 153;
    icaltimetype t = icaltime_null_time();
    t.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    t.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    t.year = static_cast<int>(yoe + era * 400 + (t.month <= 2 ? 1 : 0));
    t.is_date = date ? 1 : 0;
    if (!date) {
        t.hour = static_cast<int>(rest / 3600);
        t.minute = static_cast<int>(rest / 60 % 60);
        t.second = static_cast<int>(rest % 60);
    }
    return t;
}

// SeriesCursor orders instances, drops repeats and looks up exclusions by this key, so keys
// compare only within one TimeBase: moments for a zoned one, wall seconds otherwise.
std::int64_t InstanceKey(const icaltimetype& time, const TimeBase& base) {
    if (base.form == TimeForm::Zoned)
        return base.zone->MomentOf(WallSeconds(time));
    return WallSeconds(time);
}

std::uint64_t LocalFileTime(const icaltimetype& time, const TimeBase& base) {
    if (base.form != TimeForm::Zoned)
        return FileTimeOfWallSeconds(WallSeconds(time));
    return LocalFileTimeOfMoment(InstanceKey(time, base));
}

std::uint64_t UtcFileTime(const icaltimetype& time, const TimeBase& base) {
    std::int64_t wall = WallSeconds(time);
    switch (base.form) {
        case TimeForm::Zoned:
            return FileTimeOfWallSeconds(base.zone->MomentOf(wall));
        case TimeForm::Floating:
            return FileTimeOfWallSeconds(DeviceMomentOf(wall));
        // WallSeconds has already dropped any time of day, so this asks for the day's first moment
        // from midnight on.
        case TimeForm::Date:
            return FileTimeOfWallSeconds(DeviceFirstMomentFrom(wall));
    }
    return 0;
}

void FillOccurrence(const Series& series, const icaltimetype& start, std::int64_t duration,
                    CalendarOccurrence& o) {
    std::uint64_t endLocal = 0, endUtc = 0;
    FileTimesOf(start, series.base, o.start, o.startUtc);
    // The length is added on the series' own wall clock, so across a clock change the time that
    // really passes can differ from it.
    FileTimesOf(AddWallSeconds(start, duration), series.base, endLocal, endUtc);
    // When the device's clock goes back from 02:00 to 01:00, half an hour from 01:45 ends at
    // 01:15; the end is then held at 01:45.
    o.end = std::max(o.start, endLocal);
    o.endUtc = std::max(o.startUtc, endUtc);
    o.busyStatus = series.busyStatus;
    o.categories = series.categories;
    o.summary = series.summary;
    o.allDay = series.base.form == TimeForm::Date;
}

// A negative duration goes back, as SeriesCursor uses it. A date stays a date, so 90000 seconds
// move it one day and the odd hour is lost.
icaltimetype AddWallSeconds(icaltimetype start, std::int64_t duration) {
    // Counted here: libical's own adjustment walks month by month, which for a length of
    // centuries takes it most of a second, at every instance.
    return WallTime(WallSeconds(start) + duration, start.is_date != 0);
}

}  // namespace platform::calendar
