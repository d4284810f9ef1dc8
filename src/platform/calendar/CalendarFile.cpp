// Reading a calendar file into a Store: the scan hands over each VEVENT and VTIMEZONE; the zones
// are resolved once the whole file is read (a VTIMEZONE may follow the events that use it), and
// replacing instances (RECURRENCE-ID) are matched to their series.
#include <sys/mman.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "platform/base/Text.h"
#include "platform/calendar/CalendarEvent.h"
#include "platform/calendar/CalendarScan.h"
#include "platform/calendar/CalendarStore.h"

namespace platform::calendar {

// The month is tested before the day, whose limit depends on it: 29 February passes in 2024 and
// fails in 2023. The year 1601 is where Windows file times begin. The time of day is not looked
// at.
bool PlausibleTime(const icaltimetype& t) {
    return !icaltime_is_null_time(t) && t.year >= 1601 && t.year <= 9999 && t.month >= 1 &&
           t.month <= 12 && t.day >= 1 && t.day <= icaltime_days_in_month(t.month, t.year);
}

namespace {

// February counts 29 days because a rule runs over many years and needs just one that fits. The
// month must be at least 1, or the index would be negative.
int DaysInMonthAtMost(int month) {
    static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return kDays[(month - 1) % 12];
}

}  // namespace

// False when none of the month days a rule names exists in a month it can fall in, such as
// BYMONTH=2 with BYMONTHDAY=30; AddRecurrence drops such a rule before libical is asked to iterate
// it. True means no more than that one day and month go together; other parts of the rule may
// still leave it without instances.
bool NamesPossibleDays(const icalrecurrencetype& rule, const icaltimetype& start) {
    // ICAL_RECURRENCE_ARRAY_MAX marks the end of libical's BY arrays, so in the first place it
    // means the rule names no month days.
    if (rule.by_month_day[0] == ICAL_RECURRENCE_ARRAY_MAX)
        return true;
    std::vector<int> months;
    for (int i = 0; i < ICAL_BY_MONTH_SIZE && rule.by_month[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i) {
        // An entry can carry a leap-month flag beside the number; this call gives the number
        // alone.
        int month = icalrecurrencetype_month_month(rule.by_month[i]);
        if (month >= 1 && month <= 12)
            months.push_back(month);
    }
    if (months.empty()) {
        if (rule.freq == ICAL_YEARLY_RECURRENCE) {
            months.push_back(start.month);
        } else if (rule.freq == ICAL_MONTHLY_RECURRENCE) {
            int step = std::max<int>(1, rule.interval);
            // Twelve steps are enough, as the months repeat after that at the latest. From April
            // with an interval of 6 they are 4, 10, 4 and so on, so day 31 is impossible there
            // although other months have it.
            for (int k = 0; k < 12; ++k)
                months.push_back((start.month - 1 + k * step) % 12 + 1);
        } else {
            return true;
        }
    }
    for (int i = 0; i < ICAL_BY_MONTHDAY_SIZE && rule.by_month_day[i] != ICAL_RECURRENCE_ARRAY_MAX;
         ++i) {
        // Negative days count back from the month's end, and -31 needs a month of 31 days just as
        // 31 does.
        int day = std::abs(rule.by_month_day[i]);
        for (int month : months)
            if (day >= 1 && day <= DaysInMonthAtMost(month))
                return true;
    }
    return false;
}

namespace {

// A time of the file as the series that use it count: a wall-clock time without a libical zone,
// and how to read it.
struct Resolved {
    icaltimetype time;
    TimeBase base;
};

// The order of the tests decides: a date has no clock to convert, and a UTC time stays UTC even
// with a TZID beside it. A TZID that the scope's zones do not know makes the time floating, so it
// is read by the device's clock rather than lost.
Resolved Resolve(ZoneBook& zones, std::size_t scope, const RawTime& raw) {
    icaltimetype t = raw.time;
    t.zone = nullptr;
    if (t.is_date)
        return {t, {TimeForm::Date, nullptr}};
    // Asks raw.time, because t has already lost the zone that marks it as UTC.
    if (icaltime_is_utc(raw.time))
        return {t, {TimeForm::Zoned, ZoneBook::Utc()}};
    const Zone* zone = raw.tzid.empty() ? nullptr : zones.Find(scope, raw.tzid);
    return {t, zone ? TimeBase{TimeForm::Zoned, zone} : TimeBase{TimeForm::Floating, nullptr}};
}

// The device's wall clock of any resolved time, in seconds as if UTC.
std::int64_t LocalWallSeconds(const Resolved& r) {
    // File times count from 1601 in fractions of a second; without the offset to 1970 and the
    // division the result could not be compared with WallSeconds or given to WallTime.
    return (static_cast<std::int64_t>(LocalFileTime(r.time, r.base)) - kFileTimeUnixEpoch) /
           static_cast<std::int64_t>(kFileTimeSecond);
}

// The clock fields are cleared too, so that WallSeconds gives midnight and differences between
// dates are whole days.
icaltimetype DateOf(icaltimetype t) {
    t.is_date = 1;
    t.hour = t.minute = t.second = 0;
    t.zone = nullptr;
    return t;
}

// A resolved time said the way a series counts its times.
icaltimetype InSeriesForm(const Resolved& r, const Series& series) {
    // Instances are compared by InstanceKey in the series' base, so a RECURRENCE-ID, EXDATE or
    // RDATE written in another form must first be brought to the series' own.
    switch (series.base.form) {
        case TimeForm::Date:
            // A UTC time of an all-day instance was the local midnight of whoever wrote it.
            if (r.base.form == TimeForm::Zoned && r.base.zone == ZoneBook::Utc())
                return DateOf(WallTime(LocalWallSeconds(r), true));
            // Other times keep the date they were written with, even when the device's clock would
            // show another day at that moment.
            return DateOf(r.time);
        case TimeForm::Floating:
            if (r.base.form == TimeForm::Zoned)
                return WallTime(LocalWallSeconds(r), false);
            return r.time;
        case TimeForm::Zoned: {
            // A date or floating time names no moment by itself, so its wall clock is taken as the
            // series' zone's.
            if (r.base.form != TimeForm::Zoned) {
                icaltimetype t = r.time;
                t.is_date = 0;
                return t;
            }
            if (r.base.zone == series.base.zone)
                return r.time;
            // Goes through the moment itself: for a series in New York time, 14:00 UTC on a July
            // day becomes 10:00.
            std::int64_t moment = r.base.zone->MomentOf(WallSeconds(r.time));
            return WallTime(series.base.zone->WallOf(moment), false);
        }
    }
    return r.time;
}

// Marks an instance of the series as not there.
void Exclude(Series& series, const Resolved& r) {
    // A plain date in a timed series names no single instance, so the day as a whole is excluded.
    // In a date series the date is the instance and gets a key below.
    if (r.base.form == TimeForm::Date && series.base.form != TimeForm::Date) {
        series.excludedDays.push_back(DayNumber(WallSeconds(r.time)));
        return;
    }
    series.excluded.push_back(InstanceKey(InSeriesForm(r, series), series.base));
}

// Seconds from start to end: of wall clock when both count time the same way, else of real time.
std::int64_t Length(const Resolved& start, const Resolved& end) {
    std::int64_t seconds;
    // Zones are compared by pointer, so the same zone means the same Zone object. From 09:00 to
    // 17:00 in one zone is 28800 seconds even when the clocks change in between; 09:00 UTC to
    // 12:00 Paris summer time goes through the device's clock and gives 3600.
    bool sameClock = start.base.form == end.base.form &&
                     (start.base.form != TimeForm::Zoned || start.base.zone == end.base.zone);
    if (sameClock)
        seconds = WallSeconds(end.time) - WallSeconds(start.time);
    else
        seconds = LocalWallSeconds(end) - LocalWallSeconds(start);
    // An end before its start gives a length of 0.
    return std::max<std::int64_t>(0, seconds);
}

std::wstring JoinCategories(const std::vector<std::string>& names) {
    std::string joined;
    for (const std::string& name : names) {
        if (!joined.empty())
            joined += ", ";
        joined += name;
    }
    return FromUtf8(joined);
}

LONG BusyStatusOf(const RawEvent& raw) {
    // The explicit status goes first because it alone can say 3 (OOF); an event that says nothing
    // counts as 2, busy.
    if (raw.cdoBusy >= 0)
        return raw.cdoBusy;
    if (raw.transparent)
        return 0;
    if (raw.tentative)
        return 1;
    return 2;
}

// A series from an event; start is its first instance (DTSTART, or for a replacing event
// without one, the instance it replaces).
Series MakeSeries(ZoneBook& zones, const RawEvent& raw, const Resolved& start) {
    // The end goes before the duration when an event has both. Rules and extra dates are left to
    // AddRecurrence, so a series from here alone is one instance.
    Series series;
    series.order = raw.order;
    series.base = start.base;
    series.start = start.time;
    if (series.base.form == TimeForm::Date) {
        // DTEND is the day after the last one: 10 May to 12 May is 2 days. A duration is rounded
        // up to whole days, so 90000 seconds are 2 as well.
        std::int64_t days = 0;
        if (raw.end.present)
            days = (WallSeconds(DateOf(Resolve(zones, raw.scope, raw.end).time)) -
                    WallSeconds(start.time)) /
                   86400;
        else if (raw.durationSeconds)
            days = (*raw.durationSeconds + 86399) / 86400;
        // An all-day event without a usable end, or with one on or before its start, lasts one
        // day.
        series.duration = std::max<std::int64_t>(1, days) * 86400;
    } else if (raw.end.present) {
        series.duration = Length(start, Resolve(zones, raw.scope, raw.end));
    } else if (raw.durationSeconds) {
        series.duration = *raw.durationSeconds;
    }
    series.busyStatus = BusyStatusOf(raw);
    series.categories = JoinCategories(raw.categories);
    series.summary = FromUtf8(raw.summary);
    return series;
}

// The end of a rule said in the series' own count. A date series ends on UNTIL's own date
// wherever the device is (exporters write the last day's end in UTC); a floating series counts
// the device's clock, and a zoned one its zone's, so a UTC end is the moment it names there.
icaltimetype UntilInSeriesForm(icaltimetype until, const Series& series) {
    // A null UNTIL means the rule is bounded by a count or not at all, and must stay null.
    if (icaltime_is_null_time(until))
        return until;
    // Read before the zone is cleared, since the zone is what marks the time as UTC.
    bool utc = icaltime_is_utc(until);
    until.zone = nullptr;
    switch (series.base.form) {
        case TimeForm::Date:
            return DateOf(until);
        case TimeForm::Floating:
            if (utc)
                return WallTime(LocalWallSeconds({until, {TimeForm::Zoned, ZoneBook::Utc()}}),
                                false);
            break;
        case TimeForm::Zoned:
            // With a series in New York time, an UNTIL of 4 July 03:59:59 UTC becomes 3 July
            // 23:59:59, which can be compared with the instances' wall clock.
            if (utc)
                return WallTime(series.base.zone->WallOf(WallSeconds(until)), false);
            break;
    }
    until.is_date = 0;
    return until;
}

// Needs a series from MakeSeries: the base decides how each time is converted, the start is where
// the rules begin, and the duration is what extra dates fall back on.
void AddRecurrence(ZoneBook& zones, const RawEvent& raw, Series& series) {
    // A copy, because UNTIL is rewritten for this series while the event itself stays const.
    for (icalrecurrencetype rule : raw.rules) {
        rule.until = UntilInSeriesForm(rule.until, series);
        if (!NamesPossibleDays(rule, series.start))
            continue;
        // A rule libical cannot iterate from this start has no instances.
        icalrecur_iterator* probe = icalrecur_iterator_new(rule, series.start);
        // The iterator is made just to learn whether libical accepts the rule, and is freed at
        // once.
        if (!probe)
            continue;
        icalrecur_iterator_free(probe);
        series.rules.push_back(rule);
    }
    for (const RawExtra& extra : raw.extras) {
        Resolved start = Resolve(zones, raw.scope, extra.start);
        // Starts with the series' duration; a period's own end or length replaces it below.
        ExtraDate date{InSeriesForm(start, series), series.duration};
        if (extra.periodEnd.present)
            date.duration = Length(start, Resolve(zones, raw.scope, extra.periodEnd));
        else if (extra.periodSeconds)
            date.duration = *extra.periodSeconds;
        series.extraDates.push_back(date);
    }
    // The file may list its RDATEs in any order. The key in the series' base puts them in the
    // order of their instances.
    std::sort(series.extraDates.begin(), series.extraDates.end(),
              [&](const ExtraDate& a, const ExtraDate& b) {
                  return InstanceKey(a.start, series.base) < InstanceKey(b.start, series.base);
              });
    for (const RawTime& exdate : raw.exdates)
        Exclude(series, Resolve(zones, raw.scope, exdate));
}

// "a VEVENT", or with its summary, for what the reader says about one.
std::string EventName(const RawEvent& raw) {
    if (raw.summary.empty())
        return "a VEVENT";
    // At most 60 bytes: a longer summary is cut to 57 and gets three dots.
    std::string summary = raw.summary.size() > 60 ? raw.summary.substr(0, 57) + "..." : raw.summary;
    // Line breaks and other control characters become spaces, so the note stays on one line. The
    // unsigned comparison leaves the bytes of UTF-8 letters alone, which would be negative as
    // signed chars.
    for (char& c : summary)
        if (static_cast<unsigned char>(c) < 0x20)
            c = ' ';
    return "the VEVENT \"" + summary + "\"";
}

// Collects the file's events and zones, one parsed component at a time.
class Collector : public ComponentReceiver {
  public:
    // Takes a reference to what store.zones points to, so the ZoneBook must exist before the
    // collector is made.
    explicit Collector(Store& store) : store_(store), zones_(*store.zones) {}

    void TakeEvent(RawEvent raw, std::size_t scope, std::size_t firstLine,
                   std::size_t lastLine) override {
        raw.scope = scope;
        raw.order = events_.size();
        raw.firstLine = firstLine;
        raw.lastLine = lastLine;
        events_.push_back(std::move(raw));
    }

    void TakeZone(icalcomponent* zone, std::size_t scope, std::size_t firstLine,
                  std::size_t lastLine) override {
        std::string why;
        if (!zones_.Add(scope, zone, why))
            store_.skipped.push_back({firstLine, lastLine, why});
        icalcomponent_free(zone);
    }

    void Build();

  private:
    void Note(const RawEvent& raw, const std::string& why) {
        store_.skipped.push_back({raw.firstLine, raw.lastLine, why});
    }

    Store& store_;
    ZoneBook& zones_;
    std::deque<RawEvent> events_;  // grows without moving what it holds, nor doubling its room
};

void Collector::Build() {
    std::vector<std::optional<Series>> masters(events_.size());
    std::map<std::string, std::size_t> masterOfUid;
    for (std::size_t i = 0; i < events_.size(); ++i) {
        const RawEvent& raw = events_[i];
        for (const std::string& error : raw.errors)
            Note(raw, EventName(raw) + ": " + error);
        if (!raw.start.present && !raw.recurrenceId.present)
            Note(raw, EventName(raw) + " has no start (DTSTART) that can be read");
        if (raw.recurrenceId.present || !raw.start.present)
            continue;
        masters[i] = MakeSeries(zones_, raw, Resolve(zones_, raw.scope, raw.start));
        AddRecurrence(zones_, raw, *masters[i]);
        if (!raw.uid.empty())
            masterOfUid.emplace(raw.uid, i);
    }

    // Of several events that replace the same instance, the highest SEQUENCE wins, then the
    // later one in the file.
    std::map<std::pair<std::string, std::int64_t>, std::size_t> replacements;
    for (std::size_t i = 0; i < events_.size(); ++i) {
        const RawEvent& raw = events_[i];
        if (!raw.recurrenceId.present)
            continue;
        Resolved id = Resolve(zones_, raw.scope, raw.recurrenceId);
        std::int64_t key = InstanceKey(id.time, id.base);
        if (auto m = masterOfUid.find(raw.uid); m != masterOfUid.end()) {
            Series& master = *masters[m->second];
            Exclude(master, id);
            key = master.base.form == TimeForm::Date || id.base.form == TimeForm::Date
                      ? DayNumber(WallSeconds(DateOf(InSeriesForm(id, master))))
                      : InstanceKey(InSeriesForm(id, master), master.base);
        }
        auto [slot, added] = replacements.emplace(std::make_pair(raw.uid, key), i);
        if (!added && events_[slot->second].sequence <= raw.sequence)
            slot->second = i;
    }

    std::vector<Series> all;
    all.reserve(events_.size());
    for (std::size_t i = 0; i < events_.size(); ++i)
        if (masters[i] && !events_[i].cancelled)
            all.push_back(std::move(*masters[i]));
    std::vector<std::optional<Series>>().swap(masters);
    for (const auto& [id, index] : replacements) {
        const RawEvent& raw = events_[index];
        if (raw.cancelled)
            continue;
        const RawTime& start = raw.start.present ? raw.start : raw.recurrenceId;
        all.push_back(MakeSeries(zones_, raw, Resolve(zones_, raw.scope, start)));
    }

    for (Series& series : all) {
        std::sort(series.excluded.begin(), series.excluded.end());
        std::sort(series.excludedDays.begin(), series.excludedDays.end());
        if (series.Recurs()) {
            store_.series.push_back(std::move(series));
            continue;
        }
        bool excluded = std::binary_search(series.excluded.begin(), series.excluded.end(),
                                           InstanceKey(series.start, series.base));
        if (excluded)
            continue;
        Single single;
        single.order = series.order;
        FillOccurrence(series, series.start, series.duration, single.occurrence);
        const CalendarOccurrence& o = single.occurrence;
        store_.longestSingle = std::max(store_.longestSingle, o.end - o.start);
        store_.singles.push_back(std::move(single));
    }
    std::sort(store_.singles.begin(), store_.singles.end(), [](const Single& a, const Single& b) {
        return OccurrenceBefore(a.occurrence, a.order, b.occurrence, b.order);
    });
    std::sort(store_.series.begin(), store_.series.end(),
              [](const Series& a, const Series& b) { return a.order < b.order; });
    std::stable_sort(
        store_.skipped.begin(), store_.skipped.end(),
        [](const SkippedPart& a, const SkippedPart& b) { return a.firstLine < b.firstLine; });
}

}  // namespace

Store::~Store() {
    memo.reset();  // its walk still looks at the zones
}

// The order matters: the zones are made before the collector that refers to them, and Build
// follows the scan because zones and series can come anywhere in the text. The store is ready to
// use only after Build.
std::shared_ptr<const Store> ParseCalendarText(std::string_view text) {
    // A process-wide libical setting: with fatal errors on, a malformed value could abort the
    // process instead of being reported.
    icalerror_set_errors_are_fatal(0);
    auto store = std::make_shared<Store>();
    store->zones = std::make_unique<ZoneBook>();
    Collector collector(*store);
    ScanCalendarText(text, *store, collector);
    collector.Build();
    return store;
}

std::shared_ptr<const Store> ParseCalendarFile(int fd) {
    struct stat st;
    if (fstat(fd, &st) != 0 || st.st_size < 0)
        return nullptr;
    const std::size_t size = static_cast<std::size_t>(st.st_size);
    if (size == 0)
        return ParseCalendarText({});
    void* mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    icalerror_set_errors_are_fatal(0);
    auto store = std::make_shared<Store>();
    store->zones = std::make_unique<ZoneBook>();
    Collector collector(*store);
    // The scan reads the text once from its start, keeping copies of what it takes: the pages
    // behind it are given back as it goes (they are the file's, read again should anything
    // look), so that the text does not count on top of what is made of it.
    char* text = static_cast<char*>(mapped);
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    std::size_t released = 0;
    ScanCalendarText(std::string_view(text, size), *store, collector, [&](std::size_t done) {
        std::size_t upTo = done / page * page;
        if (upTo > released) {
            madvise(text + released, upTo - released, MADV_DONTNEED);
            released = upTo;
        }
    });
    munmap(mapped, size);
    collector.Build();
    return store;
}

}  // namespace platform::calendar
