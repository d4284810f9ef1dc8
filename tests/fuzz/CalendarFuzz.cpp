// Feeds arbitrary bytes to the calendar module through its C interface, as the device's
// calendar file: parsing, and walking the occurrences the scheduled run and the watcher ask for.
// Each input walks a bounded number of occurrences; a single step that takes longer than
// libFuzzer's -timeout is reported as a hang. The same bytes, as the lines of one event, must
// read the same from their plain reading (where it takes them) as from libical's parse.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/calendar/CalendarEngine.h"
#include "platform/calendar/CalendarEvent.h"

namespace {

// 2026-01-01 00:00 as a local file time, and a year in file-time units.
constexpr std::uint64_t kFrom = 134116992000000000ULL;
constexpr std::uint64_t kYear = 365ULL * 24 * 3600 * 10000000;
constexpr int kMostSteps = 500;

void Walk(const MxbCalendarModule& module, MxbCalendarWalk* walk) {
    if (!walk)
        return;
    MxbCalendarOccurrence occurrence;
    for (int step = 0; step < kMostSteps && module.next(walk, &occurrence); ++step) {
        if (occurrence.categoriesLength && !occurrence.categories)
            __builtin_trap();
        if (occurrence.summaryLength && !occurrence.summary)
            __builtin_trap();
    }
    module.endWalk(walk);
}

using platform::calendar::RawEvent;
using platform::calendar::RawTime;

bool SameTime(const RawTime& a, const RawTime& b) {
    const icaltimetype &s = a.time, &t = b.time;
    return a.present == b.present && a.tzid == b.tzid && s.year == t.year && s.month == t.month &&
           s.day == t.day && s.hour == t.hour && s.minute == t.minute && s.second == t.second &&
           s.is_date == t.is_date && s.is_daylight == t.is_daylight && s.zone == t.zone;
}

std::string RuleText(const icalrecurrencetype& rule) {
    icalrecurrencetype copy = rule;
    char* text = icalrecurrencetype_as_string_r(&copy);
    std::string kept = text ? text : "";
    icalmemory_free_buffer(text);
    return kept;
}

bool SameEvent(const RawEvent& a, const RawEvent& b) {
    bool same = a.errors == b.errors && a.uid == b.uid && a.sequence == b.sequence &&
                SameTime(a.start, b.start) && SameTime(a.end, b.end) &&
                SameTime(a.recurrenceId, b.recurrenceId) &&
                a.durationSeconds == b.durationSeconds && a.rules.size() == b.rules.size() &&
                a.extras.empty() && b.extras.empty() && a.exdates.size() == b.exdates.size() &&
                a.cancelled == b.cancelled && a.transparent == b.transparent &&
                a.tentative == b.tentative && a.cdoBusy == b.cdoBusy &&
                a.categories == b.categories && a.summary == b.summary;
    for (std::size_t i = 0; same && i < a.rules.size(); ++i)
        same = RuleText(a.rules[i]) == RuleText(b.rules[i]) &&
               a.rules[i].until.zone == b.rules[i].until.zone;
    for (std::size_t i = 0; same && i < a.exdates.size(); ++i)
        same = SameTime(a.exdates[i], b.exdates[i]);
    return same;
}

// The bytes as the content lines of one VEVENT.
void ReadAsEvent(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> lines;
    std::string text(reinterpret_cast<const char*>(data), size);
    for (std::size_t from = 0; from <= text.size();) {
        std::size_t end = text.find('\n', from);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(from, end - from);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            lines.push_back(line);
        from = end + 1;
    }
    RawEvent plain;
    if (!platform::calendar::ReadPlainEvent(lines.data(), lines.size(), plain))
        return;
    icalparser* parser = icalparser_new();
    std::string begin = "BEGIN:VEVENT", end = "END:VEVENT";
    icalparser_add_line(parser, begin.data());
    for (std::string& line : lines)
        icalparser_add_line(parser, line.data());
    icalcomponent* event = icalparser_add_line(parser, end.data());
    icalparser_free(parser);
    if (!event)
        __builtin_trap();
    RawEvent parsed = platform::calendar::ReadEvent(event);
    icalcomponent_free(event);
    if (!SameEvent(parsed, plain))
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const MxbCalendarModule& module = *MxbCalendarModuleEntry();
    MxbCalendarStore* store = module.parse(reinterpret_cast<const char*>(data), size);
    if (!store)
        return 0;
    module.hadCalendar(store);
    module.appointmentCount(store);
    Walk(module, module.occurrencesEndingFrom(store, kFrom));
    Walk(module, module.appointmentsStartingFrom(store, kFrom - kYear));
    module.releaseStore(store);
    ReadAsEvent(data, size);
    return 0;
}
