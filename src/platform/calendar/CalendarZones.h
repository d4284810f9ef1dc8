// The zones of a calendar file's times: the file's own VTIMEZONEs, by TZID within each
// VCALENDAR and over the whole file for events whose VCALENDAR lacks one, then the system's
// zones. The zones are resolved once the whole file is read, as a VTIMEZONE may follow the
// events that use it.
#pragma once

#include <libical/ical.h>

#include <cstddef>
#include <map>
#include <string>
#include <utility>

#include "platform/calendar/CalendarStore.h"

namespace platform::calendar {

// A time as the file wrote it: the value and the TZID beside it.
struct RawTime {
    icaltimetype time = icaltime_null_time();
    std::string tzid;
    bool present = false;
};

class ZoneBook {
  public:
    // The zones it makes are the store's, which frees them.
    explicit ZoneBook(Store& store) : store_(store) {}

    // Takes the VTIMEZONE component over.
    void Add(std::size_t scope, icalcomponent* vtimezone);
    // nullptr: the time is floating.
    icaltimezone* Find(std::size_t scope, const std::string& tzid);

  private:
    Store& store_;
    std::map<std::pair<std::size_t, std::string>, icaltimezone*> byScope_;
    std::map<std::string, icaltimezone*> anywhere_;
    std::map<std::string, icaltimezone*> system_;
};

// A time with its zone found, and how it counts.
struct Resolved {
    icaltimetype time;
    TimeForm form;
};
Resolved Resolve(ZoneBook& zones, std::size_t scope, const RawTime& raw);

}  // namespace platform::calendar
