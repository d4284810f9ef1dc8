// Inside the calendar module: the text of a calendar file taken apart into the components the
// store reads (VEVENT and VTIMEZONE), one at a time, whether a VCALENDAR holds them or not. A
// component that is not closed ends where the next one begins or where its calendar ends, so a
// missing or broken END line costs only its own component; lines that are no iCalendar content
// lines are skipped and noted.
#pragma once

#include <libical/ical.h>

#include <cstddef>
#include <functional>
#include <string_view>

#include "platform/calendar/CalendarEvent.h"
#include "platform/calendar/CalendarStore.h"

namespace platform::calendar {

class ComponentReceiver {
  public:
    virtual ~ComponentReceiver() = default;
    // scope: the VCALENDAR that holds the component (1, 2, ... in the order of the file), 0 for
    // one that stands outside any.
    virtual void TakeEvent(RawEvent event, std::size_t scope, std::size_t firstLine,
                           std::size_t lastLine) = 0;
    // Takes the zone over.
    virtual void TakeZone(icalcomponent* zone, std::size_t scope, std::size_t firstLine,
                          std::size_t lastLine) = 0;
};

// Hands each VEVENT (read from only the properties the store reads) and each VTIMEZONE of the
// text to the receiver, in the order of the file; notes in the store whether the text held anything
// of a calendar, and what it skipped. passed, when given, is told from time to time how much of the
// text from its start the scan is done with.
void ScanCalendarText(std::string_view text, Store& store, ComponentReceiver& receiver,
                      const std::function<void(std::size_t)>& passed = {});

// Names and keywords of iCalendar text compare without regard to ASCII case: text against a
// word in capitals.
bool SameUpper(std::string_view text, std::string_view upper);
// The text without the blanks around it.
std::string_view Trim(std::string_view text);

}  // namespace platform::calendar
