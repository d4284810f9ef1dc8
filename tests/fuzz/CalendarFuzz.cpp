// Feeds arbitrary bytes to the calendar module through its C interface, as the device's
// calendar file: parsing, and walking the occurrences the scheduled run and the watcher ask for.
// Each input walks a bounded number of occurrences; a single step that takes longer than
// libFuzzer's -timeout is reported as a hang.
#include <cstddef>
#include <cstdint>

#include "platform/calendar/CalendarEngine.h"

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
    return 0;
}
