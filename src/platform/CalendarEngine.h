// The part of the calendar stand-in that reads iCalendar text and walks the occurrences lives
// in a module of its own (libmxbcalendar.so, beside the binary): libical with ICU costs
// milliseconds just to load, more than a whole scheduled run's own work, and most runs find
// no calendar file at all. The module is loaded the first time a calendar file has text to
// parse, and stays loaded for the rest of the process.
//
// Like the window module, it is linked against nothing of the platform: the few platform
// helpers it uses (text and clock conversions) resolve against the binary that loads it, so
// every program that links the platform exports its symbols.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/Calendar.h"

namespace platform::calendar {

class OccurrenceSource {
  public:
    virtual ~OccurrenceSource() = default;
    virtual bool Next(CalendarOccurrence& occurrence) = 0;
};

// One calendar file as parsed (see Calendar.h for what it holds).
class ParsedCalendar {
  public:
    virtual ~ParsedCalendar() = default;
    // The text held a VCALENDAR.
    virtual bool HadCalendar() const = 0;
    virtual std::size_t AppointmentCount() const = 0;
    virtual std::unique_ptr<OccurrenceSource> OccurrencesEndingFrom(
        std::uint64_t endsFrom) const = 0;
    virtual std::vector<CalendarOccurrence> AppointmentsStartingFrom(
        std::uint64_t startsFrom) const = 0;
};

}  // namespace platform::calendar

extern "C" {

struct MxbCalendarModule {
    std::uint32_t abiVersion;  // kCalendarModuleAbiVersion
    // Never fails: text that is not iCalendar gives an empty calendar without a VCALENDAR.
    std::shared_ptr<const platform::calendar::ParsedCalendar> (*parse)(std::string_view text);
};

// The one function the module exports (kCalendarModuleEntryName).
__attribute__((visibility("default"))) const MxbCalendarModule* MxbCalendarModuleEntry();
using MxbCalendarModuleEntryFunction = const MxbCalendarModule* (*)();
}

constexpr std::uint32_t kCalendarModuleAbiVersion = 1;
constexpr const char* kCalendarModuleEntryName = "MxbCalendarModuleEntry";
constexpr const char* kCalendarModuleFileName = "libmxbcalendar.so";
