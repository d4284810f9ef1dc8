// The two questions the program asks the device's calendar: which categories its appointments
// use (for the mode editor's category list), and when the next appointment boundary comes
// (for the schedule and the scheduled run). Each question opens its own connection in the
// caller's holder and closes it before it returns; nothing is kept between questions.
#pragma once

#include <string>

#include "platform/base/Types.h"

namespace platform {
class Calendar;
}

// The holder of an open calendar connection: one pointer-sized place that the caller provides.
struct CalendarConnection {
    platform::Calendar* calendar = nullptr;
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

// What a boundary is: the start of an appointment, or the end of one that has already started.
enum class BoundaryKind : int { Start = 1, End = 2 };

// The next appointment boundary as a local file time, or 0 when none comes. Appointments are
// taken in start order among those that end today or later; the first that starts now or later
// gives its start, and (unless startsOnly is 1) the first that is running gives its end, so a
// running appointment hides a later one that starts before it ends. With any output asked for,
// times are compared to the minute (a time in the current minute counts as now), else exactly.
// busyStatus and categories are written for every appointment looked at, so on a found boundary
// they describe the appointment that gives it; kind is written only when a boundary is found.
ULONGLONG FindCalendarBoundary(CalendarConnection* holder, LONG* busyStatus,
                               std::wstring* categories, BoundaryKind* kind, int startsOnly);
