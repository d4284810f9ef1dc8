#include "switching/CalendarAccess.h"

#include <algorithm>

#include "platform/calendar/Calendar.h"
#include "platform/clock/Clock.h"

namespace switching {

namespace {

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

CalendarConnection::CalendarConnection() = default;
CalendarConnection::~CalendarConnection() = default;

int OpenCalendarConnection(CalendarConnection* holder) {
    if (!holder)
        return 0;
    CloseCalendarConnection(holder);  // a holder holds one connection at a time
    auto calendar = platform::Calendar::Open();
    if (!calendar)
        return 0;
    holder->calendar = std::make_unique<platform::Calendar>(std::move(calendar.value()));
    return 1;
}

void CloseCalendarConnection(CalendarConnection* holder) {
    if (holder)
        holder->calendar.reset();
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

namespace {

// Local file times and moments can lie this far apart in the order they give: the changes of the
// clocks, of the device's zone and an appointment's own.
constexpr ULONGLONG kSpare = 4ULL * 3600 * 10000000;

ULONGLONG LocalFileTimeOfMoment(ULONGLONG moment) {
    SYSTEMTIME local = platform::LocalTimeFromMs(platform::MsFromFileTime(moment));
    FILETIME ft{};
    SystemTimeToFileTime(&local, &ft);
    return platform::FileTimeValue(ft);
}

// The walk a question takes: from the start of the day, so that the questions of one run share
// what the first found.
platform::Calendar::Walk WalkAround(const platform::Calendar& calendar, ULONGLONG moment) {
    ULONGLONG local = LocalFileTimeOfMoment(moment);
    return calendar.OccurrencesEndingFrom(
        platform::StartOfLocalDay(local > kSpare ? local - kSpare : 0));
}

}  // namespace

std::vector<Appointment> AppointmentsBetween(CalendarConnection* holder, ULONGLONG from,
                                             ULONGLONG to) {
    std::vector<Appointment> found;
    if (!OpenCalendarConnection(holder))
        return found;
    ULONGLONG last = LocalFileTimeOfMoment(to) + kSpare;
    platform::Calendar::Walk walk = WalkAround(*holder->calendar, from);
    platform::CalendarOccurrence o;
    while (walk.Next(o) && o.start <= last) {
        if (o.endUtc <= o.startUtc || o.endUtc < from || o.startUtc > to)
            continue;
        found.push_back({o.startUtc, o.endUtc, o.busyStatus, o.categories, o.summary});
    }
    CloseCalendarConnection(holder);
    std::stable_sort(found.begin(), found.end(),
                     [](const Appointment& a, const Appointment& b) { return a.start < b.start; });
    return found;
}

ULONGLONG NextCalendarBoundary(CalendarConnection* holder, ULONGLONG after) {
    if (!OpenCalendarConnection(holder))
        return 0;
    ULONGLONG best = 0;
    platform::Calendar::Walk walk = WalkAround(*holder->calendar, after);
    platform::CalendarOccurrence o;
    // In start order, no later occurrence can begin before the best found so far.
    while (walk.Next(o) && (best == 0 || o.start <= LocalFileTimeOfMoment(best) + kSpare)) {
        if (o.endUtc <= o.startUtc)
            continue;
        for (ULONGLONG boundary : {o.startUtc, o.endUtc})
            if (boundary > after && (best == 0 || boundary < best))
                best = boundary;
    }
    CloseCalendarConnection(holder);
    return best;
}

}  // namespace switching
