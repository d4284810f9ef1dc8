#include "platform/calendar/CalendarZones.h"

#include <algorithm>
#include <string_view>

#include "platform/calendar/CalendarScan.h"

namespace platform::calendar {

namespace {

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

// Exporters start their rules in 1601; libical works out every change from the first onset
// on, each time it needs a later year. The changes before 1970 never matter to an
// appointment that still comes, so rule-based onsets start in 1969 instead.
void MoveOldOnsets(icalcomponent* vtimezone) {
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

}  // namespace

void ZoneBook::Add(std::size_t scope, icalcomponent* vtimezone) {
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

icaltimezone* ZoneBook::Find(std::size_t scope, const std::string& tzid) {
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

}  // namespace platform::calendar
