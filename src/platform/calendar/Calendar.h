// The device's calendar: the stand-in for the phone's appointment store, read from the
// iCalendar file D/calendar.ics (every VCALENDAR in it, and events standing outside one).
//
// What the store holds, as the program sees it:
// - An appointment is a VEVENT that is not cancelled (STATUS:CANCELLED). A recurring one gives
//   its occurrences: DTSTART itself, every RRULE, RDATE (PERIOD ones with their own end), less
//   EXDATE and the instances that a RECURRENCE-ID event replaces. The replacing event is an
//   occurrence of its own, where and as it says; a cancelled one only removes the instance.
// - Times are the device's local wall-clock times (the host's TZ) as 64-bit file times, and the
//   moments they happen as UTC file times (a wall-clock time that the clocks pass twice cannot
//   tell which pass it means). UTC and TZID times are converted: a TZID names a VTIMEZONE of
//   the file, else the system zone of that name or, for Windows names such as "Pacific Standard
//   Time", the zone that ICU's table gives for it; else the time is taken as floating. Floating
//   times are local times. An all-day event (VALUE=DATE) runs from local midnight to local
//   midnight, never shifted by a UTC offset; a day whose midnight the clocks skip begins when
//   they jump.
// - The end: DTEND, else DTSTART + DURATION, else one day for all-day events and the start
//   itself for timed ones.
// - The busy status: X-MICROSOFT-CDO-BUSYSTATUS FREE 0, TENTATIVE 1, BUSY 2, OOF 3 when it is
//   one of those; else TRANSP:TRANSPARENT 0; else STATUS:TENTATIVE 1; else 2 (busy).
// - The categories text: every CATEGORIES value, over all CATEGORIES lines, joined by ", ".
//
// Every component that can be read is read, whether or not a VCALENDAR holds it; what cannot
// be read (an event without a start, a zone without offsets, lines that are no iCalendar) is
// skipped and noted with its lines and the reason. A missing, empty or unreadable file is an
// empty calendar. The file is parsed once per process and kept while it stays the same file
// (size, modification time, inode).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Result.h"
#include "platform/base/Types.h"

namespace platform {

// One occurrence of an appointment.
struct CalendarOccurrence {
    std::uint64_t start = 0;  // local file time (100 ns units since 1601, wall clock)
    std::uint64_t end = 0;
    std::uint64_t startUtc = 0;  // the moments of start and end, as UTC file times
    std::uint64_t endUtc = 0;
    LONG busyStatus = 2;  // 0 free, 1 tentative, 2 busy, 3 out of office
    std::wstring categories;
    std::wstring summary;
    bool allDay = false;
};

// A part of the file that the calendar could not read, and why.
struct CalendarSkip {
    std::size_t firstLine = 0;  // 1-based
    std::size_t lastLine = 0;
    std::string why;
};
// "line 12: ..." or "lines 12-15: ...".
std::string DescribeSkip(const CalendarSkip& skip);

namespace calendar {
class ParsedCalendar;
class OccurrenceSource;
}  // namespace calendar

// Occurrences are given up to this far after the point a question starts from. Rules whose
// next instance lies further away (or never comes) end there, so no rule can make a question
// run without end. More bounds keep odd rules cheap: a rule that repeats by the hour or more
// often is followed for at most 20,000 of its steps past that point, no rule gives a question
// more than 100,000 instances, and a file's time zones are worked out for at most 200,000
// onsets between them (a zone that needs more keeps its last known offset). A long-running
// series is set forward to the point the question starts from, also one that counts its
// instances, where the count can be taken without walking them.
constexpr int kCalendarHorizonYears = 10;

// A snapshot of the device's calendar. Cheap to copy; a snapshot stays as it was when the file
// changes (open a new one to see the change).
class Calendar {
  public:
    // The device's calendar, parsed anew only when the file changed since this process last
    // read it. Fails only when there is no device.
    static Result<Calendar> Open();
    // A calendar file read on its own (not cached): fails when the file cannot be read or holds
    // nothing of a calendar at all.
    static Result<Calendar> Read(const std::filesystem::path& file);

    // The appointments: one per series, and one per replacing instance.
    std::size_t AppointmentCount() const;
    // What the file held that could not be read, in the order of the file.
    std::vector<CalendarSkip> Skipped() const;

    // Walks every occurrence that ends at or after endsFrom, whatever its start, in start
    // order. Equal starts come shorter first (earlier end), then in the order of the file.
    // The walk ends at kCalendarHorizonYears after endsFrom.
    class Walk {
      public:
        explicit Walk(std::unique_ptr<calendar::OccurrenceSource> walk);
        Walk(Walk&&) noexcept;
        Walk& operator=(Walk&&) noexcept;
        ~Walk();
        // Gives the next occurrence; false when there is none.
        bool Next(CalendarOccurrence& occurrence);

      private:
        std::unique_ptr<calendar::OccurrenceSource> walk_;
    };
    Walk OccurrencesEndingFrom(std::uint64_t endsFrom) const;

    // Each appointment that has an occurrence starting at or after startsFrom (within the
    // horizon), in the order of the file, described by that first such occurrence.
    std::vector<CalendarOccurrence> AppointmentsStartingFrom(std::uint64_t startsFrom) const;

  private:
    explicit Calendar(std::shared_ptr<const calendar::ParsedCalendar> store)
        : store_(std::move(store)) {}
    std::shared_ptr<const calendar::ParsedCalendar> store_;
};

// The start of the local day that holds a local file time (its midnight).
std::uint64_t StartOfLocalDay(std::uint64_t localFileTime);

// Puts a copy of an iCalendar file in place of the device's calendar, in one step (other
// processes see the old file or the new one, never a part). The file must hold something of a
// calendar (a VCALENDAR, or events or zones on their own, which the device reads the same way).
// Gives what the device reads from it.
struct CalendarImport {
    std::size_t appointments = 0;
    std::vector<CalendarSkip> skipped;
};
Result<CalendarImport> ImportCalendar(const std::filesystem::path& file);
// Empties the device's calendar (removes the file).
Status ClearCalendar();

// The calendar's change notice: posted as (kCalendarChangeNotice, 0, 9), 9 being the number
// of the calendar folder, the way the phone's store tells a window of a change made on the
// device itself.
constexpr UINT kCalendarChangeNotice = 0x8100;
constexpr LPARAM kCalendarFolderNumber = 9;

// Makes every later change of D/calendar.ics (written in place, truncated, removed, or
// another file renamed over it) post one change notice per burst of changes to the window,
// from this process's event loop. Several windows may watch; a destroyed window is dropped.
// FALSE when there is no window, no device, or the folder cannot be watched.
BOOL WatchCalendarChanges(HWND window);

}  // namespace platform
