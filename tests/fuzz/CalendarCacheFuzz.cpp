// Feeds damaged caches to the device's calendar as the next process reads them: a real cache of
// a real calendar, made once per run, with the input's edits (its end cut or lengthened, bytes
// overwritten), sealed again unless the input keeps the old checksum, put in D/calendar.cache and
// read through Calendar::Open, then walked from each day around the device's now. A cache that
// does not hold is no cache: the calendar's own answers come instead, never a crash or a hang.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "FuzzSupport.h"
#include "platform/calendar/Calendar.h"
#include "platform/calendar/CalendarCache.h"
#include "platform/clock/Clock.h"
#include "platform/files/HostReplace.h"

namespace {

namespace calendar = platform::calendar;

// A weekly series with an exception and an exclusion, a zoned event, an all-day event and texts
// beyond ASCII: every kind of entry the cache keeps.
constexpr const char* kCalendar =
    "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//mxb//fuzz//EN\r\n"
    "BEGIN:VTIMEZONE\r\nTZID:Europe/Berlin\r\nBEGIN:STANDARD\r\nDTSTART:19701025T030000\r\n"
    "RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\r\nTZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\n"
    "END:STANDARD\r\nBEGIN:DAYLIGHT\r\nDTSTART:19700329T020000\r\n"
    "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU\r\nTZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\n"
    "END:DAYLIGHT\r\nEND:VTIMEZONE\r\n"
    "BEGIN:VEVENT\r\nUID:a\r\nSUMMARY:Stand-up \xc3\xa4\r\nCATEGORIES:Work,Daily\r\n"
    "DTSTART:20200106T090000\r\nDTEND:20200106T091500\r\nRRULE:FREQ=DAILY\r\n"
    "EXDATE:20200108T090000\r\nX-MICROSOFT-CDO-BUSYSTATUS:BUSY\r\nEND:VEVENT\r\n"
    "BEGIN:VEVENT\r\nUID:a\r\nRECURRENCE-ID:20200107T090000\r\nSUMMARY:Moved\r\n"
    "DTSTART:20200107T100000\r\nDTEND:20200107T101500\r\nEND:VEVENT\r\n"
    "BEGIN:VEVENT\r\nUID:b\r\nSUMMARY:Call\r\nDTSTART;TZID=Europe/Berlin:20200106T180000\r\n"
    "DTEND;TZID=Europe/Berlin:20200106T183000\r\nRRULE:FREQ=WEEKLY;BYDAY=MO,TH\r\n"
    "TRANSP:TRANSPARENT\r\nEND:VEVENT\r\n"
    "BEGIN:VEVENT\r\nUID:c\r\nSUMMARY:Holiday\r\nDTSTART;VALUE=DATE:20200110\r\n"
    "DTEND;VALUE=DATE:20200111\r\nRRULE:FREQ=MONTHLY\r\nEND:VEVENT\r\n"
    "END:VCALENDAR\r\n";

constexpr std::uint64_t kDay = 24ULL * 3600 * 10000000;

std::uint64_t LocalNow() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    FILETIME ft{};
    SystemTimeToFileTime(&now, &ft);
    return platform::FileTimeValue(ft);
}

// The cache the device's first read of the calendar leaves.
const std::string& MadeCache() {
    static const std::string made = [] {
        platform::Device& device = fuzz::TheDevice();
        if (platform::ReplaceHostFile(device.CalendarFile(), kCalendar) != 0)
            std::abort();
        calendar::ForgetOpenCalendar();
        if (!platform::Calendar::Open())
            std::abort();
        std::ifstream file(device.CalendarCacheFile(), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        if (bytes.size() <= calendar::kCacheHeaderSize)
            std::abort();
        return bytes;
    }();
    return made;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& made = MadeCache();
    fuzz::Input input(data, size);
    const std::uint8_t flags = input.Byte();
    std::string body = made.substr(calendar::kCacheHeaderSize);
    if (flags & 1) {
        std::size_t length = input.Byte() | std::size_t{input.Byte()} << 8;
        body.resize(length % (2 * body.size() + 1), static_cast<char>(input.Byte()));
    }
    while (!input.Empty() && !body.empty()) {
        std::size_t at = input.Byte() | std::size_t{input.Byte()} << 8;
        body[at % body.size()] = static_cast<char>(input.Byte());
    }
    const std::string bytes =
        flags & 2 ? made.substr(0, calendar::kCacheHeaderSize) + body : calendar::SealCache(body);
    platform::Device& device = fuzz::TheDevice();
    if (platform::ReplaceHostCacheFile(device.CalendarCacheFile(), bytes) != 0)
        std::abort();

    calendar::ForgetOpenCalendar();
    auto opened = platform::Calendar::Open();
    if (!opened)
        return 0;
    const platform::Calendar& read = opened.value();
    (void)read.AppointmentCount();
    (void)read.Skipped();
    const std::uint64_t first = platform::StartOfLocalDay(LocalNow()) - 2 * kDay;
    for (std::uint64_t day = 0; day < 12; ++day) {
        auto walk = read.OccurrencesEndingFrom(first + day * kDay);
        platform::CalendarOccurrence occurrence;
        for (int step = 0; step < 50 && walk.Next(occurrence); ++step) {
        }
    }
    return 0;
}
