// Reading a calendar file into a Store: libical parses each VEVENT and VTIMEZONE; the zones are
// resolved once the whole file is read (a VTIMEZONE may follow the events that use it), and
// replacing instances (RECURRENCE-ID) are matched to their series.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "platform/base/Text.h"
#include "platform/calendar/CalendarStore.h"

namespace platform::calendar {

namespace {

// The VEVENT properties the store reads. Only these reach the parser: descriptions, attendees
// and alarms make up most of a real calendar, and parsing them would cost most of the time.
constexpr std::string_view kEventProperties[] = {"DTSTART",       "DTEND",
                                                 "DURATION",      "RRULE",
                                                 "RDATE",         "EXDATE",
                                                 "RECURRENCE-ID", "UID",
                                                 "SEQUENCE",      "STATUS",
                                                 "TRANSP",        "CATEGORIES",
                                                 "SUMMARY",       "X-MICROSOFT-CDO-BUSYSTATUS"};

bool SameUpper(std::string_view text, std::string_view upper) {
    if (text.size() != upper.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(text[i])) != upper[i])
            return false;
    return true;
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

// Content lines with their folding undone. Lines may end in CR LF, LF or CR; a line that
// starts with a space or a tab continues the one before.
class LineReader {
  public:
    explicit LineReader(std::string_view text) : text_(text) {}

    bool Next(std::string& line) {
        line.clear();
        if (pos_ >= text_.size())
            return false;
        AppendPhysical(line);
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) {
            ++pos_;
            AppendPhysical(line);
        }
        return true;
    }

  private:
    void AppendPhysical(std::string& line) {
        // memchr finds the LF of a CR LF or LF line at once; a CR before it ends the line too.
        const char* begin = text_.data() + pos_;
        std::size_t rest = text_.size() - pos_;
        const void* lf = std::memchr(begin, '\n', rest);
        std::size_t end =
            lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - begin) : rest;
        if (const void* cr = std::memchr(begin, '\r', end))
            end = static_cast<std::size_t>(static_cast<const char*>(cr) - begin);
        end += pos_;
        line.append(text_.substr(pos_, end - pos_));
        pos_ = end;
        if (pos_ < text_.size() && text_[pos_] == '\r')
            ++pos_;
        if (pos_ < text_.size() && text_[pos_] == '\n')
            ++pos_;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

std::string_view PropertyName(std::string_view line) {
    return line.substr(0, std::min(line.find_first_of(";:"), line.size()));
}

// The component that a BEGIN or END line names.
std::string_view ComponentName(std::string_view line) {
    std::size_t colon = line.find(':');
    return colon == std::string_view::npos ? std::string_view{} : Trim(line.substr(colon + 1));
}

bool IsEventProperty(std::string_view name) {
    for (std::string_view wanted : kEventProperties)
        if (SameUpper(name, wanted))
            return true;
    return false;
}

struct RawTime {
    icaltimetype time = icaltime_null_time();
    std::string tzid;
    bool present = false;
};

struct RawExtra {
    RawTime start;
    RawTime periodEnd;
    std::optional<std::int64_t> periodSeconds;
};

struct RawEvent {
    std::size_t scope = 0;
    std::size_t order = 0;
    std::string uid;
    int sequence = 0;
    RawTime start, end, recurrenceId;
    std::optional<std::int64_t> durationSeconds;
    std::vector<icalrecurrencetype> rules;
    std::vector<RawExtra> extras;
    std::vector<RawTime> exdates;
    bool cancelled = false, transparent = false, tentative = false;
    LONG cdoBusy = -1;
    std::vector<std::string> categories;
    std::string summary;
};

bool Plausible(const icaltimetype& t) {
    return !icaltime_is_null_time(t) && t.year >= 1601 && t.year <= 9999 && t.month >= 1 &&
           t.month <= 12 && t.day >= 1 && t.day <= icaltime_days_in_month(t.month, t.year);
}

RawTime TimeOf(icalproperty* property, icaltimetype value) {
    RawTime raw;
    if (!Plausible(value))
        return raw;
    raw.time = value;
    raw.present = true;
    if (icalparameter* tz = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER)) {
        if (const char* id = icalparameter_get_tzid(tz))
            raw.tzid = std::string(Trim(id));
    }
    return raw;
}

LONG CdoBusyStatus(std::string_view value) {
    value = Trim(value);
    if (SameUpper(value, "FREE"))
        return 0;
    if (SameUpper(value, "TENTATIVE"))
        return 1;
    if (SameUpper(value, "BUSY"))
        return 2;
    if (SameUpper(value, "OOF"))
        return 3;
    return -1;
}

std::int64_t DurationSeconds(icaldurationtype duration) {
    return std::max<std::int64_t>(0, icaldurationtype_as_int(duration));
}

int DaysInMonthAtMost(int month) {
    static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return kDays[(month - 1) % 12];
}

// libical looks for the first instance of a rule far into the future before it gives up, which
// takes it most of a second for a rule that names only days that none of its months has (the
// 30th of February). Such a rule has no instances; telling so beforehand keeps reading quick.
bool NamesPossibleDays(const icalrecurrencetype& rule, const icaltimetype& start) {
    if (rule.by_month_day[0] == ICAL_RECURRENCE_ARRAY_MAX)
        return true;
    std::vector<int> months;
    for (int i = 0; i < ICAL_BY_MONTH_SIZE && rule.by_month[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i) {
        int month = icalrecurrencetype_month_month(rule.by_month[i]);
        if (month >= 1 && month <= 12)
            months.push_back(month);
    }
    if (months.empty()) {
        if (rule.freq == ICAL_YEARLY_RECURRENCE) {
            months.push_back(start.month);
        } else if (rule.freq == ICAL_MONTHLY_RECURRENCE) {
            int step = std::max<int>(1, rule.interval);
            for (int k = 0; k < 12; ++k)
                months.push_back((start.month - 1 + k * step) % 12 + 1);
        } else {
            return true;
        }
    }
    for (int i = 0; i < ICAL_BY_MONTHDAY_SIZE && rule.by_month_day[i] != ICAL_RECURRENCE_ARRAY_MAX;
         ++i) {
        int day = std::abs(rule.by_month_day[i]);
        for (int month : months)
            if (day >= 1 && day <= DaysInMonthAtMost(month))
                return true;
    }
    return false;
}

RawEvent ReadEvent(icalcomponent* event) {
    RawEvent raw;
    for (icalproperty* p = icalcomponent_get_first_property(event, ICAL_ANY_PROPERTY); p;
         p = icalcomponent_get_next_property(event, ICAL_ANY_PROPERTY)) {
        switch (icalproperty_isa(p)) {
            case ICAL_DTSTART_PROPERTY:
                raw.start = TimeOf(p, icalproperty_get_dtstart(p));
                break;
            case ICAL_DTEND_PROPERTY:
                raw.end = TimeOf(p, icalproperty_get_dtend(p));
                break;
            case ICAL_DURATION_PROPERTY:
                raw.durationSeconds = DurationSeconds(icalproperty_get_duration(p));
                break;
            case ICAL_RECURRENCEID_PROPERTY:
                raw.recurrenceId = TimeOf(p, icalproperty_get_recurrenceid(p));
                break;
            case ICAL_RRULE_PROPERTY: {
                icalrecurrencetype rule = icalproperty_get_rrule(p);
                // The calendar scale belongs to the property's value; only Gregorian rules are
                // expanded here.
                rule.rscale = nullptr;
                if (rule.freq != ICAL_NO_RECURRENCE)
                    raw.rules.push_back(rule);
                break;
            }
            case ICAL_RDATE_PROPERTY: {
                icaldatetimeperiodtype value = icalproperty_get_rdate(p);
                RawExtra extra;
                if (!icalperiodtype_is_null_period(value.period)) {
                    extra.start = TimeOf(p, value.period.start);
                    if (!icaltime_is_null_time(value.period.end))
                        extra.periodEnd = TimeOf(p, value.period.end);
                    else
                        extra.periodSeconds = DurationSeconds(value.period.duration);
                } else {
                    extra.start = TimeOf(p, value.time);
                }
                if (extra.start.present)
                    raw.extras.push_back(std::move(extra));
                break;
            }
            case ICAL_EXDATE_PROPERTY: {
                RawTime t = TimeOf(p, icalproperty_get_exdate(p));
                if (t.present)
                    raw.exdates.push_back(std::move(t));
                break;
            }
            case ICAL_UID_PROPERTY:
                if (const char* uid = icalproperty_get_uid(p))
                    raw.uid = uid;
                break;
            case ICAL_SEQUENCE_PROPERTY:
                raw.sequence = icalproperty_get_sequence(p);
                break;
            case ICAL_STATUS_PROPERTY: {
                icalproperty_status status = icalproperty_get_status(p);
                raw.cancelled = status == ICAL_STATUS_CANCELLED;
                raw.tentative = status == ICAL_STATUS_TENTATIVE;
                break;
            }
            case ICAL_TRANSP_PROPERTY: {
                icalproperty_transp transp = icalproperty_get_transp(p);
                raw.transparent = transp == ICAL_TRANSP_TRANSPARENT ||
                                  transp == ICAL_TRANSP_TRANSPARENTNOCONFLICT;
                break;
            }
            case ICAL_CATEGORIES_PROPERTY:
                if (const char* value = icalproperty_get_categories(p)) {
                    std::string_view name = Trim(value);
                    if (!name.empty())
                        raw.categories.emplace_back(name);
                }
                break;
            case ICAL_SUMMARY_PROPERTY:
                if (const char* summary = icalproperty_get_summary(p))
                    raw.summary = summary;
                break;
            case ICAL_X_PROPERTY: {
                const char* name = icalproperty_get_x_name(p);
                const char* value = icalproperty_get_x(p);
                if (name && value && SameUpper(name, "X-MICROSOFT-CDO-BUSYSTATUS"))
                    raw.cdoBusy = CdoBusyStatus(value);
                break;
            }
            default:
                break;
        }
    }
    return raw;
}

// libical opens the system's zone file of a name it does not list, by joining the name to the
// zone folder: a TZID from the file must not lead that path out of the folder (to a terminal
// or a pipe that would never answer). Zone names are printable words joined by "/".
bool NamesSystemZone(std::string_view tzid) {
    if (tzid.empty())
        return false;
    for (char c : tzid)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E ||
            c == '\\')
            return false;
    for (std::size_t begin = 0; begin <= tzid.size();) {
        std::size_t slash = std::min(tzid.find('/', begin), tzid.size());
        if (tzid.substr(begin, slash - begin) == "..")
            return false;
        begin = slash + 1;
    }
    return true;
}

// The file's own zones, by TZID within each VCALENDAR, and over the whole file for events
// whose VCALENDAR lacks one.
class ZoneBook {
  public:
    explicit ZoneBook(Store& store) : store_(store) {}

    // Takes the VTIMEZONE component over.
    void Add(std::size_t scope, icalcomponent* vtimezone) {
        icalproperty* tzid = icalcomponent_get_first_property(vtimezone, ICAL_TZID_PROPERTY);
        const char* id = tzid ? icalproperty_get_tzid(tzid) : nullptr;
        bool hasRules = icalcomponent_get_first_component(vtimezone, ICAL_XSTANDARD_COMPONENT) ||
                        icalcomponent_get_first_component(vtimezone, ICAL_XDAYLIGHT_COMPONENT);
        std::string name = id ? std::string(Trim(id)) : std::string();
        if (name.empty() || !hasRules) {
            icalcomponent_free(vtimezone);
            return;
        }
        MoveOldOnsets(vtimezone);
        icaltimezone* zone = icaltimezone_new();
        if (!icaltimezone_set_component(zone, vtimezone)) {
            icaltimezone_free(zone, 1);
            icalcomponent_free(vtimezone);
            return;
        }
        store_.zones.push_back(zone);
        byScope_.emplace(std::make_pair(scope, name), zone);
        anywhere_.emplace(name, zone);
    }

    // nullptr: the time is floating.
    icaltimezone* Find(std::size_t scope, const std::string& tzid) {
        if (auto it = byScope_.find({scope, tzid}); it != byScope_.end())
            return it->second;
        if (auto it = anywhere_.find(tzid); it != anywhere_.end())
            return it->second;
        if (auto it = system_.find(tzid); it != system_.end())
            return it->second;
        icaltimezone* zone = nullptr;
        if (NamesSystemZone(tzid)) {
            zone = icaltimezone_get_builtin_timezone(tzid.c_str());
            if (!zone)
                zone = icaltimezone_get_builtin_timezone_from_tzid(tzid.c_str());
        }
        system_.emplace(tzid, zone);
        return zone;
    }

  private:
    // Exporters start their rules in 1601; libical works out every change from the first onset
    // on, each time it needs a later year. The changes before 1970 never matter to an
    // appointment that still comes, so rule-based onsets start in 1969 instead.
    static void MoveOldOnsets(icalcomponent* vtimezone) {
        for (icalcomponent* part = icalcomponent_get_first_component(vtimezone, ICAL_ANY_COMPONENT);
             part; part = icalcomponent_get_next_component(vtimezone, ICAL_ANY_COMPONENT)) {
            icalproperty* rrule = icalcomponent_get_first_property(part, ICAL_RRULE_PROPERTY);
            icalproperty* dtstart = icalcomponent_get_first_property(part, ICAL_DTSTART_PROPERTY);
            if (!rrule || !dtstart)
                continue;
            icalrecurrencetype rule = icalproperty_get_rrule(rrule);
            icaltimetype onset = icalproperty_get_dtstart(dtstart);
            if (onset.year >= 1969 || rule.count != 0)
                continue;
            if (!icaltime_is_null_time(rule.until) && rule.until.year < 1970)
                continue;
            onset.year = 1969;
            onset.day = std::min(onset.day, icaltime_days_in_month(onset.month, onset.year));
            icalproperty_set_dtstart(dtstart, onset);
        }
    }

    Store& store_;
    std::map<std::pair<std::size_t, std::string>, icaltimezone*> byScope_;
    std::map<std::string, icaltimezone*> anywhere_;
    std::map<std::string, icaltimezone*> system_;
};

struct Resolved {
    icaltimetype time;
    TimeForm form;
};

Resolved Resolve(ZoneBook& zones, std::size_t scope, const RawTime& raw) {
    icaltimetype t = raw.time;
    if (t.is_date) {
        t.zone = nullptr;
        return {t, TimeForm::Date};
    }
    if (icaltime_is_utc(t))
        return {t, TimeForm::Zoned};
    icaltimezone* zone = raw.tzid.empty() ? nullptr : zones.Find(scope, raw.tzid);
    t.zone = zone;
    return {t, zone ? TimeForm::Zoned : TimeForm::Floating};
}

// The local wall clock of any resolved time, in seconds as if UTC.
std::int64_t LocalWallSeconds(const icaltimetype& t, TimeForm form) {
    return (static_cast<std::int64_t>(LocalFileTime(t, form)) - kFileTimeUnixEpoch) /
           static_cast<std::int64_t>(kFileTimeSecond);
}

icaltimetype DateOf(icaltimetype t) {
    t.is_date = 1;
    t.hour = t.minute = t.second = 0;
    t.zone = nullptr;
    return t;
}

// A resolved time said the way a series counts its times.
icaltimetype InSeriesForm(const Resolved& r, const Series& series) {
    switch (series.form) {
        case TimeForm::Date:
            // A UTC time of an all-day instance was the local midnight of whoever wrote it.
            if (r.form == TimeForm::Zoned && icaltime_is_utc(r.time)) {
                std::int64_t local = LocalWallSeconds(r.time, r.form);
                return DateOf(
                    icaltime_from_timet_with_zone(static_cast<time_t>(local), 1, nullptr));
            }
            return DateOf(r.time);
        case TimeForm::Floating:
            if (r.form == TimeForm::Zoned) {
                std::int64_t local = LocalWallSeconds(r.time, r.form);
                return icaltime_from_timet_with_zone(static_cast<time_t>(local), 0, nullptr);
            }
            return r.time;
        case TimeForm::Zoned:
            if (r.form == TimeForm::Zoned)
                return r.time;
            icaltimetype t = r.time;
            t.is_date = 0;
            t.zone = series.start.zone;
            return t;
    }
    return r.time;
}

// Marks an instance of the series as not there.
void Exclude(Series& series, const Resolved& r) {
    if (r.form == TimeForm::Date && series.form != TimeForm::Date) {
        series.excludedDays.push_back(DayNumber(WallSeconds(r.time)));
        return;
    }
    series.excluded.push_back(InstanceKey(InSeriesForm(r, series), series.form));
}

// Seconds from start to end: of wall clock when both count time the same way, else of real time.
std::int64_t Length(const Resolved& start, const Resolved& end) {
    std::int64_t seconds;
    bool sameClock = start.form == end.form &&
                     (start.form != TimeForm::Zoned || start.time.zone == end.time.zone);
    if (sameClock)
        seconds = WallSeconds(end.time) - WallSeconds(start.time);
    else
        seconds = LocalWallSeconds(end.time, end.form) - LocalWallSeconds(start.time, start.form);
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
    Series series;
    series.order = raw.order;
    series.form = start.form;
    series.start = start.time;
    if (series.form == TimeForm::Date) {
        std::int64_t days = 0;
        if (raw.end.present)
            days = (WallSeconds(DateOf(Resolve(zones, raw.scope, raw.end).time)) -
                    WallSeconds(start.time)) /
                   86400;
        else if (raw.durationSeconds)
            days = (*raw.durationSeconds + 86399) / 86400;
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

void AddRecurrence(ZoneBook& zones, const RawEvent& raw, Series& series) {
    for (icalrecurrencetype rule : raw.rules) {
        // A floating or all-day series counts local time; the UTC UNTIL that exporters write
        // for it is the local moment it names.
        if (series.form != TimeForm::Zoned && icaltime_is_utc(rule.until)) {
            auto local = static_cast<time_t>(LocalWallSeconds(rule.until, TimeForm::Zoned));
            rule.until =
                icaltime_from_timet_with_zone(local, series.form == TimeForm::Date, nullptr);
        }
        if (!NamesPossibleDays(rule, series.start))
            continue;
        // A rule libical cannot iterate from this start has no instances.
        icalrecur_iterator* probe = icalrecur_iterator_new(rule, series.start);
        if (!probe)
            continue;
        icalrecur_iterator_free(probe);
        series.rules.push_back(rule);
    }
    for (const RawExtra& extra : raw.extras) {
        Resolved start = Resolve(zones, raw.scope, extra.start);
        ExtraDate date{InSeriesForm(start, series), series.duration};
        if (extra.periodEnd.present)
            date.duration = Length(start, Resolve(zones, raw.scope, extra.periodEnd));
        else if (extra.periodSeconds)
            date.duration = *extra.periodSeconds;
        series.extraDates.push_back(date);
    }
    std::sort(series.extraDates.begin(), series.extraDates.end(),
              [&](const ExtraDate& a, const ExtraDate& b) {
                  return InstanceKey(a.start, series.form) < InstanceKey(b.start, series.form);
              });
    for (const RawTime& exdate : raw.exdates)
        Exclude(series, Resolve(zones, raw.scope, exdate));
}

// Collects the file's events and zones, one parsed component at a time.
class Collector {
  public:
    explicit Collector(Store& store) : store_(store), zones_(store) {}

    void Take(icalcomponent* component, std::size_t scope) {
        switch (icalcomponent_isa(component)) {
            case ICAL_VEVENT_COMPONENT: {
                RawEvent raw = ReadEvent(component);
                raw.scope = scope;
                raw.order = events_.size();
                events_.push_back(std::move(raw));
                icalcomponent_free(component);
                break;
            }
            case ICAL_VTIMEZONE_COMPONENT:
                zones_.Add(scope, component);
                break;
            default:
                icalcomponent_free(component);
                break;
        }
    }

    void Build();

  private:
    Store& store_;
    ZoneBook zones_;
    std::vector<RawEvent> events_;
};

void Collector::Build() {
    std::vector<std::optional<Series>> masters(events_.size());
    std::map<std::string, std::size_t> masterOfUid;
    for (std::size_t i = 0; i < events_.size(); ++i) {
        const RawEvent& raw = events_[i];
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
        std::int64_t key = InstanceKey(id.time, id.form);
        if (auto m = masterOfUid.find(raw.uid); m != masterOfUid.end()) {
            Series& master = *masters[m->second];
            Exclude(master, id);
            key = master.form == TimeForm::Date || id.form == TimeForm::Date
                      ? DayNumber(WallSeconds(DateOf(InSeriesForm(id, master))))
                      : InstanceKey(InSeriesForm(id, master), master.form);
        }
        auto [slot, added] = replacements.emplace(std::make_pair(raw.uid, key), i);
        if (!added && events_[slot->second].sequence <= raw.sequence)
            slot->second = i;
    }

    std::vector<Series> all;
    for (std::size_t i = 0; i < events_.size(); ++i)
        if (masters[i] && !events_[i].cancelled)
            all.push_back(std::move(*masters[i]));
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
                                           InstanceKey(series.start, series.form));
        if (excluded)
            continue;
        Single single;
        single.order = series.order;
        CalendarOccurrence& o = single.occurrence;
        o.start = LocalFileTime(series.start, series.form);
        o.end = std::max(o.start,
                         LocalFileTime(AddWallSeconds(series.start, series.duration), series.form));
        o.busyStatus = series.busyStatus;
        o.categories = std::move(series.categories);
        o.summary = std::move(series.summary);
        o.allDay = series.form == TimeForm::Date;
        store_.longestSingle = std::max(store_.longestSingle, o.end - o.start);
        store_.singles.push_back(std::move(single));
    }
    std::sort(store_.singles.begin(), store_.singles.end(), [](const Single& a, const Single& b) {
        return OccurrenceBefore(a.occurrence, a.order, b.occurrence, b.order);
    });
    std::sort(store_.series.begin(), store_.series.end(),
              [](const Series& a, const Series& b) { return a.order < b.order; });
}

// Hands the parser one component at a time (a VEVENT or a VTIMEZONE), never a whole VCALENDAR,
// so the parsed tree of a large calendar never stands in memory at once.
void Scan(std::string_view text, Store& store, Collector& collector) {
    icalparser* parser = icalparser_new();
    LineReader lines(text);
    std::string line;
    std::size_t scope = 0, scopes = 0;
    int calendarDepth = 0;
    enum class State { Outside, Event, Zone, Skip } state = State::Outside;
    int nested = 0;   // components open inside a skipped one
    int skipped = 0;  // components open inside an event that the parser is not given

    auto feed = [&](std::string& content) {
        if (icalcomponent* done = icalparser_add_line(parser, content.data())) {
            collector.Take(done, scope);
            state = State::Outside;
        }
    };

    while (lines.Next(line)) {
        std::string_view name = PropertyName(line);
        bool begin = SameUpper(name, "BEGIN"), end = SameUpper(name, "END");
        switch (state) {
            case State::Outside:
                if (begin) {
                    std::string_view component = ComponentName(line);
                    if (SameUpper(component, "VCALENDAR")) {
                        store.hadCalendar = true;
                        if (calendarDepth++ == 0)
                            scope = ++scopes;
                    } else if (SameUpper(component, "VEVENT") ||
                               SameUpper(component, "VTIMEZONE")) {
                        state = SameUpper(component, "VEVENT") ? State::Event : State::Zone;
                        skipped = 0;
                        feed(line);
                    } else {
                        state = State::Skip;
                        nested = 0;
                    }
                } else if (end && SameUpper(ComponentName(line), "VCALENDAR") &&
                           calendarDepth > 0) {
                    if (--calendarDepth == 0)
                        scope = 0;
                }
                break;
            case State::Skip:
                if (begin)
                    ++nested;
                if (end && nested-- == 0)
                    state = State::Outside;
                break;
            case State::Zone:
                feed(line);
                break;
            case State::Event:
                if (skipped > 0) {
                    if (begin)
                        ++skipped;
                    if (end)
                        --skipped;
                } else if (begin) {
                    skipped = 1;  // alarms and the like
                } else if (end || IsEventProperty(name)) {
                    feed(line);
                }
                break;
        }
    }
    // A component cut off by the end of the file counts as far as it goes.
    if (state == State::Event || state == State::Zone) {
        // The parser keeps what it gives here and frees it with itself, so a copy is taken.
        if (icalcomponent* rest = icalparser_clean(parser))
            collector.Take(icalcomponent_new_clone(rest), scope);
    }
    icalparser_free(parser);
}

}  // namespace

Store::~Store() {
    memo.reset();  // its walk still looks at the zones
    for (icaltimezone* zone : zones)
        icaltimezone_free(zone, 1);
}

std::shared_ptr<const Store> ParseCalendarText(std::string_view text) {
    icalerror_set_errors_are_fatal(0);
    auto store = std::make_shared<Store>();
    Collector collector(*store);
    Scan(text, *store, collector);
    collector.Build();
    return store;
}

}  // namespace platform::calendar
