// The questions the program asks the device's calendar: which categories its appointments use
// (for the mode editor's category list), which appointments run in a stretch of time (for the
// scheduled run) and when the next appointment boundary comes (for the schedule). Each question
// opens its own connection in the caller's holder and closes it before it returns; nothing is
// kept between questions.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/base/Types.h"

namespace platform {
class Calendar;
}

namespace switching {

// The holder of an open calendar connection: one pointer-sized place that the caller provides.
// It owns what it holds, so a connection left open is closed with its holder.
struct CalendarConnection {
    CalendarConnection();
    ~CalendarConnection();
    CalendarConnection(const CalendarConnection&) = delete;
    CalendarConnection& operator=(const CalendarConnection&) = delete;
    std::unique_ptr<platform::Calendar> calendar;
};

// Gives 1 when the connection is open, else 0.
int OpenCalendarConnection(CalendarConnection* holder);
// Closes what the holder holds; a holder that holds nothing is left as it is.
void CloseCalendarConnection(CalendarConnection* holder);

// The list that FillCategoryList fills: the mode editor's editable category combo box, or any
// plain list.
class CategoryList {
  public:
    virtual ~CategoryList() = default;
    virtual void AddString(const std::wstring& text) = 0;
    // Whether an item has exactly this text, letters compared without regard to case.
    virtual bool ContainsExact(const std::wstring& text) = 0;
};

// Adds an empty first item, then each category name used by the appointments that start on or
// after January 1st of the current year, each name once, in the order first met (appointments
// in the order of the calendar file).
void FillCategoryList(CalendarConnection* holder, CategoryList& list);

// One appointment as switching sees it: the moments (UTC file times) it begins and ends, its
// busy status and categories text, and its summary, which names it as the cause of a switch.
struct Appointment {
    ULONGLONG start = 0;
    ULONGLONG end = 0;
    LONG busyStatus = 2;
    std::wstring categories;
    std::wstring summary;
};

// Every appointment that runs at some moment from `from` to `to` (both included), in the order
// they begin. One without length (a start without an end) never runs and is left out: it can
// switch nothing, and nothing is left to end.
std::vector<Appointment> AppointmentsBetween(CalendarConnection* holder, ULONGLONG from,
                                             ULONGLONG to);

// The first moment after `after` at which any appointment begins or ends (every start and end is
// a boundary, also of an appointment inside a longer one), 0 when none comes within the
// calendar's horizon.
ULONGLONG NextCalendarBoundary(CalendarConnection* holder, ULONGLONG after);

}  // namespace switching
