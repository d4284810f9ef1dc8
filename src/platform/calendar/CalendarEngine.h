// The part of the calendar stand-in that reads iCalendar text and walks the occurrences lives
// in a module of its own (libmxbcalendar.so, beside the binary): libical with ICU costs
// milliseconds just to load, more than a whole scheduled run's own work, and most runs find
// no calendar file at all. The module is loaded the first time a calendar file has text to
// parse, and stays loaded for the rest of the process.
//
// The module is whole in itself (it links the few platform conversions it uses) and speaks C
// across its edge: MXBTools carries its own copy of the C++ runtime while ICU brings the shared
// one, so no C++ object, allocation or exception may pass between the two sides. What the
// module allocates, the module frees.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/calendar/Calendar.h"

namespace platform::calendar {

class OccurrenceSource {
  public:
    virtual ~OccurrenceSource() = default;
    virtual bool Next(CalendarOccurrence& occurrence) = 0;
};

// The walks from the midnights of a run of days, asked for in increasing order of days, each
// ended before the next is asked for: each the same as OccurrencesEndingFrom gives.
class DayWalks {
  public:
    virtual ~DayWalks() = default;
    virtual std::unique_ptr<OccurrenceSource> From(std::uint64_t day) = 0;
};

// One calendar file as parsed (see Calendar.h for what it holds).
class ParsedCalendar {
  public:
    virtual ~ParsedCalendar() = default;
    // The text held a VCALENDAR, or events or zones on their own.
    virtual bool HadCalendar() const = 0;
    virtual std::size_t AppointmentCount() const = 0;
    virtual std::vector<CalendarSkip> Skipped() const = 0;
    virtual std::unique_ptr<OccurrenceSource> OccurrencesEndingFrom(
        std::uint64_t endsFrom) const = 0;
    virtual std::vector<CalendarOccurrence> AppointmentsStartingFrom(
        std::uint64_t startsFrom) const = 0;
    // The walks from each midnight from firstDay to lastDay, made together for less than the
    // walks one by one would cost.
    virtual std::unique_ptr<DayWalks> WalksFromDays(std::uint64_t firstDay,
                                                    std::uint64_t lastDay) const = 0;
};

}  // namespace platform::calendar

extern "C" {

// Both owned by the module. A walk keeps its calendar alive, so the two may be released in
// either order.
struct MxbCalendarStore;
struct MxbCalendarWalk;
struct MxbCalendarDays;

// One occurrence as a walk gives it. The texts are the module's and stay valid until the walk's
// next step or its end.
struct MxbCalendarOccurrence {
    std::uint64_t start;  // local file times
    std::uint64_t end;
    std::uint64_t startUtc;  // UTC file times
    std::uint64_t endUtc;
    std::int32_t busyStatus;
    std::int32_t allDay;
    const wchar_t* categories;
    std::size_t categoriesLength;
    const wchar_t* summary;
    std::size_t summaryLength;
};

// One part of the file that the reader skipped. The text is the module's and stays valid while
// its calendar lives.
struct MxbCalendarSkip {
    std::size_t firstLine;
    std::size_t lastLine;
    const char* why;
    std::size_t whyLength;
};

// No function lets an exception out; those that make something give null when they could not.
struct MxbCalendarModule {
    std::uint32_t abiVersion;  // kCalendarModuleAbiVersion
    // Text that is not iCalendar gives a calendar without a VCALENDAR.
    MxbCalendarStore* (*parse)(const char* text, std::size_t size);
    // The same for the whole of an open file (read in place, the descriptor left open).
    MxbCalendarStore* (*parseFile)(int fd);
    void (*releaseStore)(MxbCalendarStore* store);
    int (*hadCalendar)(const MxbCalendarStore* store);
    std::size_t (*appointmentCount)(const MxbCalendarStore* store);
    std::size_t (*skippedCount)(const MxbCalendarStore* store);
    // 1 with the skipped part of that index (0 to skippedCount - 1), else 0.
    int (*skipped)(const MxbCalendarStore* store, std::size_t index, MxbCalendarSkip* skip);
    // Every occurrence that ends at or after endsFrom, in the order Calendar::Walk gives.
    MxbCalendarWalk* (*occurrencesEndingFrom)(const MxbCalendarStore* store,
                                              std::uint64_t endsFrom);
    // Each appointment's first occurrence that starts at or after startsFrom, in file order.
    MxbCalendarWalk* (*appointmentsStartingFrom)(const MxbCalendarStore* store,
                                                 std::uint64_t startsFrom);
    // The walks from the midnights of a run of days (see DayWalks), and the walk from one of
    // them. The days keep their calendar alive, and a walk its days.
    MxbCalendarDays* (*walksFromDays)(const MxbCalendarStore* store, std::uint64_t firstDay,
                                      std::uint64_t lastDay);
    MxbCalendarWalk* (*walkFromDay)(MxbCalendarDays* days, std::uint64_t day);
    void (*releaseDays)(MxbCalendarDays* days);
    // 1 with the next occurrence; 0 at the end (or when the walk could not go on).
    int (*next)(MxbCalendarWalk* walk, MxbCalendarOccurrence* occurrence);
    void (*endWalk)(MxbCalendarWalk* walk);
};

// The one function the module exports (kCalendarModuleEntryName).
__attribute__((visibility("default"))) const MxbCalendarModule* MxbCalendarModuleEntry();
using MxbCalendarModuleEntryFunction = const MxbCalendarModule* (*)();
}

constexpr std::uint32_t kCalendarModuleAbiVersion = 5;
constexpr const char* kCalendarModuleEntryName = "MxbCalendarModuleEntry";
constexpr const char* kCalendarModuleFileName = "libmxbcalendar.so";
