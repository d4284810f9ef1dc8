// Inside the calendar module: the time zones that a calendar file's times are given in. A file's
// own VTIMEZONE is expanded here, not by libical, so that what it costs is bounded whatever its
// rules say: a zone is worked out lazily, as far as the times asked about need (up to
// kLatestZoneMoment), and at most kZoneSteps onsets (kStoreZoneSteps for all the zones of one
// file; a zone of yearly rules from 1601 to now takes about a thousand). A zone whose rules
// would take more is followed as far as the bound reaches and keeps its last known offset.
#pragma once

#include <libical/ical.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace platform::calendar {

constexpr long kZoneSteps = 5000;
constexpr long kStoreZoneSteps = 20000;
// Zones are worked out up to this moment (2200-01-01); later times keep the offset they have
// then. A zone given for the year 9999 would otherwise be expanded for eight thousand years.
constexpr std::int64_t kLatestZoneMoment = 7258118400;

// A time zone: its offset from UTC at any moment. Times are counted in seconds: moments as Unix
// seconds, wall-clock times as seconds since 1970-01-01T00:00 as if that clock were UTC.
class Zone {
  public:
    virtual ~Zone() = default;
    // Seconds east of UTC in force at a moment.
    virtual std::int64_t OffsetAt(std::int64_t moment) const = 0;
    // The moment of a wall-clock time of this zone. A time that the clocks pass twice is its
    // first moment; one that they skip is read with the offset from before the change (so 02:30
    // of a night that jumps from 02:00 to 03:00 is 03:30), as the iCalendar format says.
    std::int64_t MomentOf(std::int64_t wall) const;
    // The wall-clock time of a moment.
    std::int64_t WallOf(std::int64_t moment) const { return moment + OffsetAt(moment); }
};

// What the zones of one file may still spend between them.
struct ZoneBudget {
    long steps = kStoreZoneSteps;
};

// The zones of one calendar file: its own VTIMEZONEs by TZID (within the VCALENDAR that holds
// them, else anywhere in the file), and the system's zones by their IANA names or by the
// Windows names that mail programs write without a VTIMEZONE (mapped through ICU). A name found
// nowhere gives no zone: times in it are floating.
class ZoneBook {
  public:
    ZoneBook();
    ~ZoneBook();
    ZoneBook(const ZoneBook&) = delete;
    ZoneBook& operator=(const ZoneBook&) = delete;

    // Reads a VTIMEZONE component (not kept). False, with the reason, when it gives no zone.
    bool Add(std::size_t scope, icalcomponent* vtimezone, std::string& why);
    // The zone of a TZID as an event of the given VCALENDAR names it; null for none.
    const Zone* Find(std::size_t scope, const std::string& tzid);
    static const Zone* Utc();

  private:
    std::unique_ptr<ZoneBudget> budget_;
    std::vector<std::unique_ptr<Zone>> owned_;
    std::map<std::pair<std::size_t, std::string>, const Zone*> byScope_;
    std::map<std::string, const Zone*> anywhere_;
    std::map<std::string, const Zone*> system_;
};

// The moment a device-local wall-clock time happens (the host's zone, as the device's clock),
// by the same rule as Zone::MomentOf.
std::int64_t DeviceMomentOf(std::int64_t wall);
// The first moment at which the device's clock reads a wall-clock time or later: for a time
// that the clocks skip, the moment they jump.
std::int64_t DeviceFirstMomentFrom(std::int64_t wall);

}  // namespace platform::calendar
