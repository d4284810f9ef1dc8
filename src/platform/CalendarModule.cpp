// The calendar module's entry: a parsed store behind the interface Calendar.cpp asks.
#include <algorithm>
#include <utility>

#include "platform/CalendarEngine.h"
#include "platform/CalendarStore.h"

namespace platform::calendar {

namespace {

// Puts an OccurrenceWalk behind the interface that the loading binary knows. The walk is a member,
// so its progress lasts from one Next to the following one.
class StoreWalk : public OccurrenceSource {
  public:
    StoreWalk(std::shared_ptr<const Store> store, std::uint64_t endsFrom)
        : walk_(std::move(store), endsFrom) {}
    bool Next(CalendarOccurrence& occurrence) override { return walk_.Next(occurrence); }

  private:
    OccurrenceWalk walk_;
};

// Shares one store, const after parsing, with the walks it makes; each call for occurrences starts
// a separate walk.
class StoreCalendar : public ParsedCalendar {
  public:
    explicit StoreCalendar(std::shared_ptr<const Store> store) : store_(std::move(store)) {}

    bool HadCalendar() const override { return store_->hadCalendar; }
    std::size_t AppointmentCount() const override { return store_->AppointmentCount(); }

    std::unique_ptr<OccurrenceSource> OccurrencesEndingFrom(std::uint64_t endsFrom) const override {
        return std::make_unique<StoreWalk>(store_, endsFrom);
    }

    // Gives at most one occurrence per series, the first that FirstStartFrom finds, and one per
    // single appointment in range.
    std::vector<CalendarOccurrence> AppointmentsStartingFrom(
        std::uint64_t startsFrom) const override {
        std::vector<std::pair<std::size_t, CalendarOccurrence>> found;
        for (const Series& series : store_->series) {
            CalendarOccurrence first;
            if (FirstStartFrom(series, startsFrom, first))
                found.emplace_back(series.order, std::move(first));
        }
        for (const Single& single : store_->singles) {
            const CalendarOccurrence& o = single.occurrence;
            // Both ends count: an appointment that starts exactly at startsFrom or exactly at
            // startsFrom + kHorizon is included.
            if (o.start >= startsFrom && o.start <= startsFrom + kHorizon)
                found.emplace_back(single.order, o);
        }
        // Series were collected before singles, so the shared order number has to merge them:
        // series 0 and 2 with single 1 arrive as 0, 2, 1 and leave as 0, 1, 2. The result is
        // therefore not sorted by start time.
        std::sort(found.begin(), found.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<CalendarOccurrence> result;
        result.reserve(found.size());
        for (auto& entry : found)
            result.push_back(std::move(entry.second));
        return result;
    }

  private:
    std::shared_ptr<const Store> store_;
};

std::shared_ptr<const ParsedCalendar> Parse(std::string_view text) {
    return std::make_shared<StoreCalendar>(ParseCalendarText(text));
}

constexpr MxbCalendarModule kModule{kCalendarModuleAbiVersion, Parse};

}  // namespace

}  // namespace platform::calendar

// The table has static storage, so the caller gets a pointer it must not free.
const MxbCalendarModule* MxbCalendarModuleEntry() {
    return &platform::calendar::kModule;
}
