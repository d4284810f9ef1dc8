#include "switching/CalendarAccess.h"

#include "platform/calendar/Calendar.h"
#include "platform/clock/Clock.h"

namespace {

constexpr ULONGLONG kMinute = 60ULL * 10000000ULL;

ULONGLONG LocalNow() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    FILETIME ft;
    SystemTimeToFileTime(&now, &ft);
    return platform::FileTimeValue(ft);
}

ULONGLONG StartOfYear(ULONGLONG localFileTime) {
    FILETIME ft = platform::MakeFileTime(localFileTime);
    SYSTEMTIME day;
    FileTimeToSystemTime(&ft, &day);
    day.wMonth = 1;
    day.wDay = 1;
    day.wHour = day.wMinute = day.wSecond = day.wMilliseconds = 0;
    SystemTimeToFileTime(&day, &ft);
    return platform::FileTimeValue(ft);
}

}  // namespace

int OpenCalendarConnection(CalendarConnection* holder) {
    if (!holder)
        return 0;
    CloseCalendarConnection(holder);  // a holder holds one connection at a time
    auto calendar = platform::Calendar::Open();
    if (!calendar)
        return 0;
    holder->calendar = new platform::Calendar(std::move(calendar.value()));
    return 1;
}

void CloseCalendarConnection(CalendarConnection* holder) {
    if (!holder || !holder->calendar)
        return;
    delete holder->calendar;
    holder->calendar = nullptr;
}

void FillCategoryList(CalendarConnection* holder, CategoryList& list) {
    list.AddString(L"");
    if (!OpenCalendarConnection(holder))
        return;
    for (const platform::CalendarOccurrence& appointment :
         holder->calendar->AppointmentsStartingFrom(StartOfYear(LocalNow()))) {
        const std::wstring& text = appointment.categories;
        // Names end at a comma; the next one begins two characters on, behind the space.
        for (std::size_t begin = 0; begin < text.size();) {
            std::size_t comma = text.find(L',', begin);
            std::wstring name = text.substr(
                begin, comma == std::wstring::npos ? std::wstring::npos : comma - begin);
            if (!list.ContainsExact(name))
                list.AddString(name);
            if (comma == std::wstring::npos)
                break;
            begin = comma + 2;
        }
    }
    CloseCalendarConnection(holder);
}

ULONGLONG FindCalendarBoundary(CalendarConnection* holder, LONG* busyStatus,
                               std::wstring* categories, BoundaryKind* kind, int startsOnly) {
    ULONGLONG now = LocalNow();
    if (!OpenCalendarConnection(holder))
        return 0;
    bool toTheMinute = busyStatus || categories || kind;
    auto compared = [toTheMinute](ULONGLONG t) { return toTheMinute ? t - t % kMinute : t; };
    ULONGLONG boundary = 0;
    platform::Calendar::Walk walk =
        holder->calendar->OccurrencesEndingFrom(platform::StartOfLocalDay(now));
    platform::CalendarOccurrence appointment;
    while (walk.Next(appointment)) {
        if (busyStatus)
            *busyStatus = appointment.busyStatus;
        if (categories)
            *categories = appointment.categories;
        if (compared(appointment.start) >= compared(now)) {
            boundary = appointment.start;
            if (kind)
                *kind = BoundaryKind::Start;
            break;
        }
        if (startsOnly == 0 && compared(appointment.end) >= compared(now)) {
            boundary = appointment.end;
            if (kind)
                *kind = BoundaryKind::End;
            break;
        }
    }
    CloseCalendarConnection(holder);
    return boundary;
}
