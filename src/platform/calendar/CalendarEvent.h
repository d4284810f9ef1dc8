// Inside the calendar module: what the store takes from one VEVENT, before its times are
// resolved against the file's zones and its series is made. An event is read from libical's
// parse of it, or, when every line of it is in a plain form that libical is known to read one
// way only, from its lines themselves: libical's parser costs most of a cold read of a calendar
// of real size (each line's name looked up among all property names, each parameter and value
// checked against tables), while nearly every event of a real calendar is plain.
#pragma once

#include <libical/ical.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Types.h"

namespace platform::calendar {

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
    std::size_t firstLine = 0, lastLine = 0;
    std::vector<std::string> errors;  // what the parser could not take from its lines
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

// The event as libical parsed it.
RawEvent ReadEvent(icalcomponent* event);

// The same event read from its content lines (folding undone, only the properties the store
// reads, in the order of the file), as ReadEvent would read libical's parse of them between
// "BEGIN:VEVENT" and "END:VEVENT". False when any line is not in the plain form, where libical
// might read it otherwise (escapes, unusual parameters, lists, names not in capitals, blanks
// around values, values it would refuse): such an event is left to libical whole.
bool ReadPlainEvent(const std::string* lines, std::size_t count, RawEvent& raw);

}  // namespace platform::calendar
