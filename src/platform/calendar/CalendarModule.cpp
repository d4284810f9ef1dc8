// The calendar module's entry: parsed stores and their walks behind the C functions that
// Calendar.cpp calls.
#include <algorithm>
#include <string_view>
#include <utility>

#include "platform/calendar/CalendarEngine.h"
#include "platform/calendar/CalendarStore.h"

struct MxbCalendarStore {
    // Shared ownership: deleting the handle drops one share, and the store itself goes when the
    // last holder lets go.
    std::shared_ptr<const platform::calendar::Store> store;
};

struct MxbCalendarDays {
    // WalkFromDay copies this pointer into each walk it makes, so the passes outlive this handle
    // while such a walk is still open.
    std::shared_ptr<platform::calendar::DayPasses> passes;
};

// A walk of any kind: the merge over the store, one from a day of a run of days, or a list made
// at once.
struct MxbCalendarWalk {
    std::unique_ptr<platform::calendar::OccurrenceWalk> walk;
    std::shared_ptr<platform::calendar::DayPasses> passes;  // what dayWalk's merge looks into
    // Declared after passes because members are destroyed in reverse order: the merge must go
    // before the passes it looks into.
    std::unique_ptr<platform::calendar::OccurrenceMerge> dayWalk;
    std::vector<platform::CalendarOccurrence> list;
    // Index of the next entry of list to hand out; Next uses it only when walk and dayWalk are
    // both null.
    std::size_t next = 0;
    platform::CalendarOccurrence current;  // what the texts of the last step point into
};

namespace platform::calendar {

namespace {

// At most one occurrence for each series and each single, in file order rather than by time.
// Singles count when their start lies from startsFrom to startsFrom + kHorizon, both ends
// included.
std::vector<CalendarOccurrence> FirstStartsFrom(const Store& store, std::uint64_t startsFrom) {
    std::vector<std::pair<std::size_t, CalendarOccurrence>> found;
    for (const Series& series : store.series) {
        CalendarOccurrence first;
        if (FirstStartFrom(series, startsFrom, first))
            found.emplace_back(series.order, std::move(first));
    }
    for (const Single& single : store.singles) {
        const CalendarOccurrence& o = single.occurrence;
        if (o.start >= startsFrom && o.start <= startsFrom + kHorizon)
            found.emplace_back(single.order, o);
    }
    // The store keeps series and singles apart, so their orders arrive mixed: series 0 and 2 and
    // then single 1 give 0, 2, 1, sorted here to 0, 1, 2. An event yields at most one entry, so
    // orders do not tie and an unstable sort is enough.
    std::sort(found.begin(), found.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<CalendarOccurrence> result;
    result.reserve(found.size());
    for (auto& entry : found)
        result.push_back(std::move(entry.second));
    return result;
}

// Exceptions stop at this boundary, as they do in the other functions here that build something:
// the caller reaches them through plain function pointers and learns of a failure by a null
// handle.
MxbCalendarStore* Parse(const char* text, std::size_t size) {
    try {
        return new MxbCalendarStore{ParseCalendarText(std::string_view(text, size))};
    } catch (...) {
        return nullptr;
    }
}

MxbCalendarStore* ParseFile(int fd) {
    try {
        std::shared_ptr<const Store> store = ParseCalendarFile(fd);
        // ParseCalendarFile gives null when the file cannot be examined or mapped; that becomes a
        // null handle too, so a handle that exists holds a store.
        return store ? new MxbCalendarStore{std::move(store)} : nullptr;
    } catch (...) {
        return nullptr;
    }
}

void ReleaseStore(MxbCalendarStore* store) {
    delete store;
}

int HadCalendar(const MxbCalendarStore* store) {
    return store->store->hadCalendar ? 1 : 0;
}

std::size_t AppointmentCount(const MxbCalendarStore* store) {
    return store->store->AppointmentCount();
}

std::size_t SkippedCount(const MxbCalendarStore* store) {
    return store->store->skipped.size();
}

// Returns 0 past the last part and leaves skip untouched, so a caller can count up from 0 until it
// stops. The why text points into the store and is good only while the store lives.
int Skipped(const MxbCalendarStore* store, std::size_t index, MxbCalendarSkip* skip) {
    const auto& skipped = store->store->skipped;
    if (index >= skipped.size())
        return 0;
    const SkippedPart& part = skipped[index];
    *skip = MxbCalendarSkip{part.firstLine, part.lastLine, part.why.data(), part.why.size()};
    return 1;
}

MxbCalendarWalk* OccurrencesEndingFrom(const MxbCalendarStore* store, std::uint64_t endsFrom) {
    try {
        auto walk = std::make_unique<MxbCalendarWalk>();
        walk->walk = std::make_unique<OccurrenceWalk>(store->store, endsFrom);
        // The unique_ptr frees the half-made walk if building its source throws; from here on the
        // caller owns it and gives it back with EndWalk.
        return walk.release();
    } catch (...) {
        return nullptr;
    }
}

MxbCalendarWalk* AppointmentsStartingFrom(const MxbCalendarStore* store, std::uint64_t startsFrom) {
    try {
        auto walk = std::make_unique<MxbCalendarWalk>();
        // The whole list is made now, so later steps of this walk no longer look at the store.
        walk->list = FirstStartsFrom(*store->store, startsFrom);
        return walk.release();
    } catch (...) {
        return nullptr;
    }
}

MxbCalendarDays* WalksFromDays(const MxbCalendarStore* store, std::uint64_t firstDay,
                               std::uint64_t lastDay) {
    try {
        return new MxbCalendarDays{std::make_shared<DayPasses>(store->store, firstDay, lastDay)};
    } catch (...) {
        return nullptr;
    }
}

MxbCalendarWalk* WalkFromDay(MxbCalendarDays* days, std::uint64_t day) {
    try {
        auto walk = std::make_unique<MxbCalendarWalk>();
        walk->passes = days->passes;
        walk->dayWalk = days->passes->From(day);
        return walk.release();
    } catch (...) {
        return nullptr;
    }
}

void ReleaseDays(MxbCalendarDays* days) {
    delete days;
}

// Steps whichever source the walk was made with: walk, then dayWalk, and list when both are null.
// Returns 0 at the end or on an exception, without writing to occurrence.
int Next(MxbCalendarWalk* walk, MxbCalendarOccurrence* occurrence) {
    try {
        if (walk->walk) {
            if (!walk->walk->Next(walk->current))
                return 0;
        } else if (walk->dayWalk) {
            if (!walk->dayWalk->Next(walk->current))
                return 0;
        } else {
            if (walk->next >= walk->list.size())
                return 0;
            // Moved, not copied: the list entry is spent, so a walk goes forward once only.
            walk->current = std::move(walk->list[walk->next++]);
        }
    } catch (...) {
        return 0;
    }
    // The text pointers below lead into walk->current, so they hold until the next step or
    // EndWalk; a caller that keeps the texts must copy them first.
    const CalendarOccurrence& o = walk->current;
    *occurrence = MxbCalendarOccurrence{o.start,
                                        o.end,
                                        o.startUtc,
                                        o.endUtc,
                                        static_cast<std::int32_t>(o.busyStatus),
                                        o.allDay ? 1 : 0,
                                        o.categories.data(),
                                        o.categories.size(),
                                        o.summary.data(),
                                        o.summary.size()};
    return 1;
}

void EndWalk(MxbCalendarWalk* walk) {
    delete walk;
}

// The entries are matched to the table's fields by position, so their order must follow the
// declaration of MxbCalendarModule.
constexpr MxbCalendarModule kModule{
    kCalendarModuleAbiVersion,
    Parse,
    ParseFile,
    ReleaseStore,
    HadCalendar,
    AppointmentCount,
    SkippedCount,
    Skipped,
    OccurrencesEndingFrom,
    AppointmentsStartingFrom,
    WalksFromDays,
    WalkFromDay,
    ReleaseDays,
    Next,
    EndWalk,
};

}  // namespace

}  // namespace platform::calendar

const MxbCalendarModule* MxbCalendarModuleEntry() {
    return &platform::calendar::kModule;
}
