// A calendar file's text cut into the components the reader parses. Content lines have their
// folding undone; each VEVENT and VTIMEZONE goes to libical's parser on its own, never a whole
// VCALENDAR, so the parsed tree of a large calendar never stands in memory at once; and only
// the event properties the store reads reach the parser.
#pragma once

#include <libical/ical.h>

#include <cstddef>
#include <functional>
#include <string_view>

namespace platform::calendar {

// Takes a parsed VEVENT or VTIMEZONE over, with the number of the VCALENDAR it stands in (each
// outermost VCALENDAR of the file has its own, from 1; 0 outside any).
using ComponentTaker = std::function<void(icalcomponent* component, std::size_t scope)>;

// Hands every component of the text to take, in the order of the file; a component cut off by
// the end of the text counts as far as it goes. Whether the text held a VCALENDAR.
bool ScanComponents(std::string_view text, const ComponentTaker& take);

// Names and keywords of iCalendar text compare without regard to ASCII case: text against a
// word in capitals.
bool SameUpper(std::string_view text, std::string_view upper);
// The text without the blanks around it.
std::string_view Trim(std::string_view text);

}  // namespace platform::calendar
