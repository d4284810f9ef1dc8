// The calendar reader module (CalendarEngine.h) as the program sees it: loaded the first time
// there is text to parse, and its parsed calendars behind ParsedCalendar.
#pragma once

#include <memory>
#include <string_view>

#include "platform/base/Result.h"
#include "platform/calendar/CalendarEngine.h"

namespace platform::calendar {

// What a missing or empty file holds, known without the module: always the same object.
std::shared_ptr<const ParsedCalendar> EmptyParsedCalendar();
// Calendar text parsed by the module (an empty text is the empty calendar, parsed by none).
// Fails when the module cannot be loaded or runs out of memory.
Result<std::shared_ptr<const ParsedCalendar>> ParseWithModule(std::string_view text);
// The same for the whole of an open file, read in place (the descriptor left open).
Result<std::shared_ptr<const ParsedCalendar>> ParseFileWithModule(int fd);

}  // namespace platform::calendar
