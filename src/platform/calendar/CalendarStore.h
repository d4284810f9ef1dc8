// Inside the calendar stand-in: the appointments of one calendar file as parsed, and the walk
// over their occurrences. Only the calendar module's files (see CalendarEngine.h) include this.
#pragma once

#include <libical/ical.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/calendar/Calendar.h"
#include "platform/calendar/CalendarZones.h"

namespace platform::calendar {

// How a series counts its times: the wall clock of a zone (UTC included), the device's own wall
// clock (floating times), or whole local days (dates). The icaltimetype values of a series are
// always wall-clock times without a libical zone; the zone, for zoned times, is the series'.
enum class TimeForm { Zoned, Floating, Date };

struct TimeBase {
    TimeForm form = TimeForm::Floating;
    const Zone* zone = nullptr;  // for zoned times only
};

// An extra instance of a series (RDATE), with its own length when it was given as a period.
struct ExtraDate {
    icaltimetype start;
    std::int64_t duration;  // seconds of wall clock
};

// One appointment: a series, or a single event (no rules, no extra dates).
struct Series {
    std::size_t order = 0;  // position of its VEVENT in the file
    TimeBase base;
    icaltimetype start{};
    std::int64_t duration = 0;  // seconds of wall clock (whole days for dates)
    std::vector<icalrecurrencetype> rules;
    std::vector<ExtraDate> extraDates;
    // Instances that are not there (EXDATE, and those replaced by a RECURRENCE-ID event), as
    // InstanceKey values; excludedDays are days (EXDATE;VALUE=DATE on a timed series).
    std::vector<std::int64_t> excluded;
    std::vector<std::int64_t> excludedDays;
    LONG busyStatus = 2;
    std::wstring categories;
    std::wstring summary;

    bool Recurs() const { return !rules.empty() || !extraDates.empty(); }
};

// A single event's one occurrence, worked out when the file is read.
struct Single {
    CalendarOccurrence occurrence;
    std::size_t order = 0;
};

struct WalkMemo;

// What the reader could not take from the file, and why: a component, or lines of one.
struct SkippedPart {
    std::size_t firstLine = 0;  // 1-based lines of the file
    std::size_t lastLine = 0;
    std::string why;
};

struct Store {
    Store() = default;
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;
    ~Store();

    bool hadCalendar = false;     // the text held a VCALENDAR or a component of one
    std::vector<Series> series;   // the recurring appointments
    std::vector<Single> singles;  // the others, in start order (see OccurrenceBefore)
    std::uint64_t longestSingle = 0;
    std::vector<SkippedPart> skipped;
    std::unique_ptr<ZoneBook> zones;         // the zones the series count in
    mutable std::shared_ptr<WalkMemo> memo;  // of the latest day walked from

    std::size_t AppointmentCount() const { return series.size() + singles.size(); }
};

// Parses calendar text into a store. Never fails: text that is not iCalendar gives an empty
// store with hadCalendar false.
std::shared_ptr<const Store> ParseCalendarText(std::string_view text);
// The same for the whole of an open file, read in place; null when it cannot be read.
std::shared_ptr<const Store> ParseCalendarFile(int fd);

// The order of the walk: start, then end, then position in the file.
bool OccurrenceBefore(const CalendarOccurrence& a, std::size_t orderA, const CalendarOccurrence& b,
                      std::size_t orderB);

// A series' own count of a time, for telling instances apart: Unix seconds for zoned times,
// wall-clock seconds (as if UTC) for floating times and dates.
std::int64_t InstanceKey(const icaltimetype& time, const TimeBase& base);
// The local file time (the device's wall clock) of a time of a series.
std::uint64_t LocalFileTime(const icaltimetype& time, const TimeBase& base);
// The moment a time of a series happens, as a UTC file time. A floating time that the device's
// clocks skip is read with the offset from before the change; a day begins at its first moment.
std::uint64_t UtcFileTime(const icaltimetype& time, const TimeBase& base);
// A local file time said the way a series counts its times.
icaltimetype SeriesTime(std::uint64_t localFileTime, const Series& series);
// An occurrence of a series from its start and its wall-clock length.
void FillOccurrence(const Series& series, const icaltimetype& start, std::int64_t duration,
                    CalendarOccurrence& occurrence);
// The end of an occurrence that starts at start and lasts duration seconds of wall clock.
icaltimetype AddWallSeconds(icaltimetype start, std::int64_t duration);

// A time that a file may give: a real date from 1601 to 9999.
bool PlausibleTime(const icaltimetype& t);
// Whether a rule can name a day at all: libical looks for the first instance of a rule far
// into the future before it gives up, which takes it most of a second for a rule that names only
// days that none of its months has (the 30th of February).
bool NamesPossibleDays(const icalrecurrencetype& rule, const icaltimetype& start);

// The occurrences of one series that end at or after a point, in start order, up to the
// horizon: what a walk merges.
class SeriesWalk {
  public:
    virtual ~SeriesWalk() = default;
    // Moves to the next occurrence; false when there is none.
    virtual bool Advance() = 0;
    virtual const CalendarOccurrence& Current() const = 0;
    virtual std::size_t Order() const = 0;
};

class DayPasses;

// Every occurrence that ends at or after endsFrom, in the order of the walk: the series' walks
// merged with the singles. With passes, the series that they walked are taken from there.
class OccurrenceMerge {
  public:
    OccurrenceMerge(const Store& store, std::uint64_t endsFrom, DayPasses* passes = nullptr);
    ~OccurrenceMerge();
    bool Next(CalendarOccurrence& occurrence);

  private:
    struct Later {
        bool operator()(const SeriesWalk* a, const SeriesWalk* b) const;
    };

    const Store& store_;
    std::uint64_t endsFrom_;
    std::size_t nextSingle_ = 0;
    std::vector<std::unique_ptr<SeriesWalk>> walks_;
    std::vector<SeriesWalk*> heap_;  // walks that have an occurrence, earliest on top
};

// The walks from the midnights of a run of days, each as OccurrenceMerge gives it, made with one
// pass over each series from the first of the days to the last one's horizon rather than one
// from each day: a walk from a later day takes the pass's occurrences that end at or after it.
// A series whose rules the walk bounds by their steps (by the hour or more often, or very many
// instances a day) would find those bounds elsewhere on a longer pass, so it is walked from
// each day on its own, as before. Days are asked for in increasing order.
class DayPasses {
  public:
    DayPasses(std::shared_ptr<const Store> store, std::uint64_t firstDay, std::uint64_t lastDay);
    ~DayPasses();
    DayPasses(const DayPasses&) = delete;
    DayPasses& operator=(const DayPasses&) = delete;

    std::unique_ptr<OccurrenceMerge> From(std::uint64_t day);
    // The pass over a series, null for one walked from each day.
    class Pass;
    Pass* PassOf(const Series& series);

  private:
    std::shared_ptr<const Store> store_;
    std::vector<std::unique_ptr<Pass>> passes_;  // by the series' place in the store
};

// What the walks of this process from one day have found so far. The questions of a run come
// from the same day: each after the first is answered from here as far as the first went.
struct WalkMemo {
    WalkMemo(const Store& store, std::uint64_t from) : endsFrom(from), merge(store, from) {}
    std::uint64_t endsFrom;
    std::vector<CalendarOccurrence> found;
    OccurrenceMerge merge;
    bool ended = false;
};

// The walk behind Calendar::Walk: from the memo of its day while that lasts.
class OccurrenceWalk {
  public:
    OccurrenceWalk(std::shared_ptr<const Store> store, std::uint64_t endsFrom);
    ~OccurrenceWalk();
    bool Next(CalendarOccurrence& occurrence);

  private:
    std::shared_ptr<const Store> store_;
    std::shared_ptr<WalkMemo> memo_;
    std::size_t next_ = 0;
    std::unique_ptr<OccurrenceMerge> own_;  // past the memo's length
};

// The first occurrence of a series that starts at or after startsFrom, within the horizon.
bool FirstStartFrom(const Series& series, std::uint64_t startsFrom, CalendarOccurrence& occurrence);

// The day of a count of wall-clock seconds (days since 1970-01-01, earlier days negative).
inline std::int64_t DayNumber(std::int64_t wallSeconds) {
    return wallSeconds >= 0 ? wallSeconds / 86400 : -((-wallSeconds + 86399) / 86400);
}
// Wall-clock seconds as if UTC: the count behind floating times and dates, and back. Dates
// count from their midnight.
std::int64_t WallSeconds(const icaltimetype& time);
icaltimetype WallTime(std::int64_t seconds, bool date);

constexpr std::int64_t kFileTimeUnixEpoch = 116444736000000000LL;  // 1970-01-01 in file time
constexpr std::uint64_t kFileTimeSecond = 10000000ULL;
constexpr std::uint64_t kFileTimeDay = 86400ULL * kFileTimeSecond;
constexpr std::uint64_t kHorizon =
    static_cast<std::uint64_t>(kCalendarHorizonYears) * 366 * kFileTimeDay;

}  // namespace platform::calendar
