// The time zones of a calendar file: its own VTIMEZONEs, expanded here within a bound, and the
// system's zones (libical reads them from the system's zone files, the same data the device's
// own clock uses).
#include "platform/calendar/CalendarZones.h"

#include <unicode/ucal.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <limits>
#include <optional>

#include "platform/base/Time.h"
#include "platform/calendar/CalendarScan.h"
#include "platform/calendar/CalendarStore.h"

namespace platform::calendar {

namespace {

class FixedZone : public Zone {
  public:
    explicit FixedZone(std::int64_t offset) : offset_(offset) {}
    std::int64_t OffsetAt(std::int64_t) const override { return offset_; }

  private:
    std::int64_t offset_;
};

// A zone of the system's, as libical reads it from the zone files.
class SystemZone : public Zone {
  public:
    explicit SystemZone(icaltimezone* zone) : zone_(zone) {}
    std::int64_t OffsetAt(std::int64_t moment) const override {
        icaltimetype t =
            icaltime_from_timet_with_zone(static_cast<time_t>(std::min(moment, kLatestZoneMoment)),
                                          0, icaltimezone_get_utc_timezone());
        return icaltimezone_get_utc_offset_of_utc_time(zone_, &t, nullptr);
    }

  private:
    icaltimezone* zone_;  // libical's, kept for the life of the process
};

// A VTIMEZONE of the file. Each of its observances (STANDARD, DAYLIGHT) has onsets: its DTSTART,
// the instances of its rules and its extra dates, all wall-clock times in the offset the
// observance changes from. From an onset on, the observance's offset holds until the next onset
// of any observance.
class FileZone : public Zone {
  public:
    explicit FileZone(ZoneBudget& budget) : budget_(budget) {}
    ~FileZone() override {
        for (Source& source : sources_)
            if (source.rule)
                icalrecur_iterator_free(source.rule);
    }
    FileZone(const FileZone&) = delete;
    FileZone& operator=(const FileZone&) = delete;

    // Adds one observance; false when it has no onset or no offsets.
    bool AddObservance(icalcomponent* part) {
        icalproperty* start = icalcomponent_get_first_property(part, ICAL_DTSTART_PROPERTY);
        icalproperty* from = icalcomponent_get_first_property(part, ICAL_TZOFFSETFROM_PROPERTY);
        icalproperty* to = icalcomponent_get_first_property(part, ICAL_TZOFFSETTO_PROPERTY);
        if (!start || !from || !to)
            return false;
        icaltimetype onset = icalproperty_get_dtstart(start);
        if (!PlausibleTime(onset))
            return false;
        onset.is_date = 0;
        onset.zone = nullptr;
        const std::int64_t fromOffset = icalproperty_get_tzoffsetfrom(from);
        const std::int64_t toOffset = icalproperty_get_tzoffsetto(to);
        if (std::abs(fromOffset) > 86400 || std::abs(toOffset) > 86400)
            return false;
        const std::int64_t first = WallSeconds(onset) - fromOffset;
        sources_.push_back(Source{toOffset, fromOffset, nullptr, first, true, {}, 0});
        earliest_ = std::min(earliest_.value_or(first), first);
        if (!firstFrom_ || first <= earliest_)
            firstFrom_ = fromOffset;
        for (icalproperty* p = icalcomponent_get_first_property(part, ICAL_RRULE_PROPERTY); p;
             p = icalcomponent_get_next_property(part, ICAL_RRULE_PROPERTY)) {
            icalrecurrencetype rule = icalproperty_get_rrule(p);
            rule.rscale = nullptr;
            if (rule.freq == ICAL_NO_RECURRENCE || !NamesPossibleDays(rule, onset))
                continue;
            // The rule counts the observance's own wall clock; a UTC end is said in it too.
            if (!icaltime_is_null_time(rule.until) && icaltime_is_utc(rule.until))
                rule.until = WallTime(WallSeconds(rule.until) + fromOffset, false);
            icalrecur_iterator* iterator = icalrecur_iterator_new(rule, onset);
            if (!iterator)
                continue;
            Source source{toOffset, fromOffset, iterator, 0, false, {}, 0};
            Pull(source);  // the rule's first instance is DTSTART, given already
            if (source.has && source.next == first)
                Pull(source);
            sources_.push_back(std::move(source));
        }
        Source dates{toOffset, fromOffset, nullptr, 0, false, {}, 0};
        for (icalproperty* p = icalcomponent_get_first_property(part, ICAL_RDATE_PROPERTY); p;
             p = icalcomponent_get_next_property(part, ICAL_RDATE_PROPERTY)) {
            icaldatetimeperiodtype value = icalproperty_get_rdate(p);
            icaltimetype time =
                icalperiodtype_is_null_period(value.period) ? value.time : value.period.start;
            if (!PlausibleTime(time))
                continue;
            dates.dates.push_back(icaltime_is_utc(time) ? WallSeconds(time)
                                                        : WallSeconds(time) - fromOffset);
        }
        if (!dates.dates.empty()) {
            std::sort(dates.dates.begin(), dates.dates.end());
            dates.next = dates.dates.front();
            dates.has = true;
            dates.nextDate = 1;
            sources_.push_back(std::move(dates));
        }
        return true;
    }

    std::int64_t OffsetAt(std::int64_t moment) const override {
        if (!earliest_ || moment < *earliest_)
            return firstFrom_.value_or(0);
        Cover(std::min(moment, kLatestZoneMoment));
        // A walk asks about moments near each other, one after another: the change found last
        // mostly holds them too.
        if (found_ < changes_.size() && changes_[found_].moment <= moment &&
            (found_ + 1 == changes_.size() || moment < changes_[found_ + 1].moment))
            return changes_[found_].offset;
        auto after = std::upper_bound(changes_.begin(), changes_.end(), moment,
                                      [](std::int64_t t, const Change& c) { return t < c.moment; });
        if (after == changes_.begin())
            return firstFrom_.value_or(0);
        found_ = static_cast<std::size_t>(after - changes_.begin()) - 1;
        return std::prev(after)->offset;
    }

  private:
    struct Source {
        std::int64_t toOffset;
        std::int64_t fromOffset;
        icalrecur_iterator* rule;  // null for DTSTART and for the extra dates
        std::int64_t next;         // the next onset, as a moment
        bool has;
        std::vector<std::int64_t> dates;  // the extra dates, as moments, sorted
        std::size_t nextDate;
    };
    struct Change {
        std::int64_t moment;
        std::int64_t offset;
    };

    bool Spend() const {
        if (budget_.steps <= 0 || steps_ >= kZoneSteps)
            return false;
        --budget_.steps;
        ++steps_;
        return true;
    }

    void Pull(Source& source) const {
        source.has = false;
        if (source.rule) {
            if (!Spend())
                return;
            icaltimetype next = icalrecur_iterator_next(source.rule);
            if (icaltime_is_null_time(next) || !PlausibleTime(next))
                return;
            source.next = WallSeconds(next) - source.fromOffset;
            source.has = true;
        } else if (source.nextDate < source.dates.size()) {
            source.next = source.dates[source.nextDate++];
            source.has = true;
        }
    }

    // Works out every change up to a year past the moment, or as far as the bound allows.
    void Cover(std::int64_t moment) const {
        if (moment < coveredUntil_ || spent_)
            return;
        const std::int64_t target = moment + 366 * 86400LL;
        std::size_t before = changes_.size();
        bool more = false;
        for (Source& source : sources_) {
            while (source.has && source.next < target) {
                changes_.push_back({source.next, source.toOffset});
                Pull(source);
            }
            more = more || source.has;
            if (!source.has && source.rule && (budget_.steps <= 0 || steps_ >= kZoneSteps))
                spent_ = true;
        }
        // Onsets of several observances come in turn; equal moments keep the file's order.
        std::stable_sort(changes_.begin() + static_cast<std::ptrdiff_t>(before), changes_.end(),
                         [](const Change& a, const Change& b) { return a.moment < b.moment; });
        std::inplace_merge(changes_.begin(), changes_.begin() + static_cast<std::ptrdiff_t>(before),
                           changes_.end(),
                           [](const Change& a, const Change& b) { return a.moment < b.moment; });
        coveredUntil_ = more ? target : std::numeric_limits<std::int64_t>::max();
    }

    ZoneBudget& budget_;
    mutable std::vector<Source> sources_;
    mutable std::vector<Change> changes_;
    mutable std::size_t found_ = 0;  // the change the last answer came from
    mutable std::int64_t coveredUntil_ = std::numeric_limits<std::int64_t>::min();
    mutable long steps_ = 0;
    mutable bool spent_ = false;
    std::optional<std::int64_t> earliest_;
    std::optional<std::int64_t> firstFrom_;
};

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

icaltimezone* SystemZoneNamed(const std::string& name) {
    if (!NamesSystemZone(name))
        return nullptr;
    icaltimezone* zone = icaltimezone_get_builtin_timezone(name.c_str());
    return zone ? zone : icaltimezone_get_builtin_timezone_from_tzid(name.c_str());
}

// The IANA zone that ICU's table gives for a Windows zone name ("Pacific Standard Time"), for
// the world as a whole.
std::optional<std::string> IanaZoneOfWindowsName(const std::string& name) {
    UChar windows[128];
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8(windows, 128, &length, name.data(), static_cast<int32_t>(name.size()), &status);
    if (U_FAILURE(status) || length >= 128)
        return std::nullopt;
    UChar iana[128];
    int32_t found = ucal_getTimeZoneIDForWindowsID(windows, length, nullptr, iana, 128, &status);
    if (U_FAILURE(status) || found <= 0 || found >= 128)
        return std::nullopt;
    char text[512];
    int32_t size = 0;
    u_strToUTF8(text, sizeof text, &size, iana, found, &status);
    if (U_FAILURE(status) || size <= 0 || size >= static_cast<int32_t>(sizeof text))
        return std::nullopt;
    return std::string(text, static_cast<std::size_t>(size));
}

}  // namespace

std::int64_t Zone::MomentOf(std::int64_t wall) const {
    const std::int64_t before = OffsetAt(wall - 86400);
    const std::int64_t after = OffsetAt(wall + 86400);
    std::optional<std::int64_t> best;
    for (std::int64_t offset : {before, after}) {
        std::int64_t candidate = wall - offset;
        if (OffsetAt(candidate) == offset && (!best || candidate < *best))
            best = candidate;
    }
    return best ? *best : wall - before;
}

ZoneBook::ZoneBook() : budget_(std::make_unique<ZoneBudget>()) {}
ZoneBook::~ZoneBook() = default;

const Zone* ZoneBook::Utc() {
    static const FixedZone utc(0);
    return &utc;
}

bool ZoneBook::Add(std::size_t scope, icalcomponent* vtimezone, std::string& why) {
    icalproperty* tzid = icalcomponent_get_first_property(vtimezone, ICAL_TZID_PROPERTY);
    const char* id = tzid ? icalproperty_get_tzid(tzid) : nullptr;
    std::string name = id ? std::string(Trim(id)) : std::string();
    if (name.empty()) {
        why = "a VTIMEZONE without a TZID";
        return false;
    }
    auto zone = std::make_unique<FileZone>(*budget_);
    bool any = false;
    for (icalcomponent* part = icalcomponent_get_first_component(vtimezone, ICAL_ANY_COMPONENT);
         part; part = icalcomponent_get_next_component(vtimezone, ICAL_ANY_COMPONENT)) {
        icalcomponent_kind kind = icalcomponent_isa(part);
        if (kind == ICAL_XSTANDARD_COMPONENT || kind == ICAL_XDAYLIGHT_COMPONENT)
            any = zone->AddObservance(part) || any;
    }
    if (!any) {
        why =
            "the VTIMEZONE " + name + " has no STANDARD or DAYLIGHT part with a start and offsets";
        return false;
    }
    const Zone* added = zone.get();
    owned_.push_back(std::move(zone));
    byScope_.emplace(std::make_pair(scope, name), added);
    anywhere_.emplace(name, added);
    return true;
}

const Zone* ZoneBook::Find(std::size_t scope, const std::string& tzid) {
    if (auto it = byScope_.find({scope, tzid}); it != byScope_.end())
        return it->second;
    if (auto it = anywhere_.find(tzid); it != anywhere_.end())
        return it->second;
    if (auto it = system_.find(tzid); it != system_.end())
        return it->second;
    icaltimezone* found = SystemZoneNamed(tzid);
    if (!found)
        if (std::optional<std::string> iana = IanaZoneOfWindowsName(tzid))
            found = SystemZoneNamed(*iana);
    const Zone* zone = nullptr;
    if (found) {
        owned_.push_back(std::make_unique<SystemZone>(found));
        zone = owned_.back().get();
    }
    system_.emplace(tzid, zone);
    return zone;
}

namespace {

SYSTEMTIME SystemTimeOfWall(std::int64_t wall) {
    SYSTEMTIME time{};
    FILETIME fileTime =
        MakeFileTime(static_cast<std::uint64_t>(wall * 10000000LL + 116444736000000000LL));
    FileTimeToSystemTime(&fileTime, &time);
    return time;
}

std::int64_t FloorSeconds(std::int64_t ms) {
    return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
}

}  // namespace

std::int64_t DeviceMomentOf(std::int64_t wall) {
    return FloorSeconds(MsFromLocalTime(SystemTimeOfWall(wall)));
}

std::int64_t DeviceFirstMomentFrom(std::int64_t wall) {
    return FloorSeconds(FirstMsAtOrAfterLocalTime(SystemTimeOfWall(wall)));
}

}  // namespace platform::calendar
