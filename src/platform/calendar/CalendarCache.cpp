// The cache's content made from a parsed calendar, and the calendar that answers from it.
#include "platform/calendar/CalendarCache.h"

#include <sys/stat.h>

#include <map>
#include <mutex>

namespace platform::calendar {

namespace {

// One day in file time units (100 ns): 86,400 seconds of 10,000,000 units each. Local file times
// are wall-clock values, so midnights lie exactly this far apart even where the clocks change.
constexpr std::uint64_t kDay = 86400ULL * 10000000ULL;
// How far each day's walk is kept: the program's questions walk from the midnight of the day a
// few hours before their moment to a few hours after it, or on to the next appointment.
constexpr std::uint64_t kKeptSpan = 3 * kDay;
constexpr std::size_t kKeptAtLeast = 32;  // a sparse calendar's next appointments, however far
// Bounds a crowded day's block: the walk is cut here even inside the kept span, and a question
// that goes further is answered by the parse.
constexpr std::size_t kKeptAtMost = 4096;

class CacheCalendar;

// A walk from a cached day: the cache's part, then the parsed calendar's own walk from the same
// day, set past what the cache gave.
class CachedDayWalk : public OccurrenceSource {
  public:
    // endsFrom must be the midnight that day was cached for, since the parsed walk is later opened
    // from it and must begin with the same occurrences.
    CachedDayWalk(std::shared_ptr<const CacheCalendar> calendar,
                  std::shared_ptr<const CachedWalk> day, std::uint64_t endsFrom)
        : calendar_(std::move(calendar)), day_(std::move(day)), endsFrom_(endsFrom) {}

    bool Next(CalendarOccurrence& occurrence) override;

  private:
    std::shared_ptr<const CacheCalendar> calendar_;
    std::shared_ptr<const CachedWalk> day_;
    std::uint64_t endsFrom_;
    // Occurrences taken from the cache so far, which is also how many the parsed walk has to pass
    // over.
    std::size_t given_ = 0;
    // Null while the cache still answers; once set, the cached part is not consulted again.
    std::unique_ptr<OccurrenceSource> parsed_;
};

// Walks take shared ownership of the calendar through shared_from_this, so an object of this class
// must itself be held by a shared_ptr, as CachedCalendar makes it.
class CacheCalendar : public ParsedCalendar, public std::enable_shared_from_this<CacheCalendar> {
  public:
    CacheCalendar(CacheFront front, ReadCachePart read, ParseLater parse)
        : front_(std::move(front)), read_(std::move(read)), parse_(std::move(parse)) {}

    bool HadCalendar() const override { return front_.hadCalendar; }
    std::size_t AppointmentCount() const override { return front_.appointmentCount; }
    std::vector<CalendarSkip> Skipped() const override { return front_.skipped; }
    std::unique_ptr<OccurrenceSource> OccurrencesEndingFrom(std::uint64_t endsFrom) const override {
        // Only an exact cached midnight can use the cache: firstDay + 2 * kDay gives day 2, while
        // an hour later leaves a remainder and goes to the parse. The first comparison keeps the
        // unsigned subtraction from wrapping.
        if (endsFrom >= front_.firstDay && (endsFrom - front_.firstDay) % kDay == 0) {
            std::uint64_t day = (endsFrom - front_.firstDay) / kDay;
            if (day < front_.days.size())
                if (std::shared_ptr<const CachedWalk> walk = Day(static_cast<std::size_t>(day)))
                    return std::make_unique<CachedDayWalk>(shared_from_this(), std::move(walk),
                                                           endsFrom);
        }
        return Parsed().OccurrencesEndingFrom(endsFrom);
    }
    std::vector<CalendarOccurrence> AppointmentsStartingFrom(
        std::uint64_t startsFrom) const override {
        // A cached occurrence does not tell which appointment it belongs to, so this question
        // needs the parse.
        return Parsed().AppointmentsStartingFrom(startsFrom);
    }
    std::unique_ptr<DayWalks> WalksFromDays(std::uint64_t firstDay,
                                            std::uint64_t lastDay) const override {
        return Parsed().WalksFromDays(firstDay, lastDay);
    }

    const ParsedCalendar& Parsed() const {
        // Threads that arrive together wait for one parse and share its result. The reference
        // given out lives as long as this calendar.
        std::call_once(parsedOnce_, [this] { parsed_ = parse_(); });
        return *parsed_;
    }

  private:
    // The day's walk read from the file the first time a walk starts from it; null when its
    // bytes are not whole.
    std::shared_ptr<const CachedWalk> Day(std::size_t day) const {
        // Held through the read and decoding, so two walks from one day do not both load it. A
        // block that failed leaves its null entry behind and is not read again.
        std::lock_guard<std::mutex> lock(daysMutex_);
        auto [at, added] = days_.try_emplace(day);
        if (added) {
            const CacheFront::Place& place = front_.days[day];
            if (auto walk = DecodeCacheDay(front_, day, read_(place.offset, place.size)))
                at->second = std::make_shared<const CachedWalk>(std::move(*walk));
        }
        return at->second;
    }

    CacheFront front_;
    ReadCachePart read_;
    ParseLater parse_;
    mutable std::mutex daysMutex_;
    mutable std::map<std::size_t, std::shared_ptr<const CachedWalk>> days_;
    mutable std::once_flag parsedOnce_;
    mutable std::shared_ptr<const ParsedCalendar> parsed_;
};

bool CachedDayWalk::Next(CalendarOccurrence& occurrence) {
    if (!parsed_) {
        if (given_ < day_->occurrences.size()) {
            occurrence = day_->occurrences[given_++];
            return true;
        }
        if (day_->ended)
            return false;
        // With 32 occurrences cached and the walk not ended, the 33rd call opens the parsed walk,
        // drops its first 32 and gives the 33rd. This relies on both walks having the same order.
        parsed_ = calendar_->Parsed().OccurrencesEndingFrom(endsFrom_);
        for (std::size_t i = 0; i < given_; ++i)
            if (!parsed_->Next(occurrence))
                return false;
    }
    return parsed_->Next(occurrence);
}

}  // namespace

// st must come from a stat that succeeded, because exists is set regardless; a missing file keeps
// the default identity.
FileIdentity IdentityOf(const struct stat& st) {
    FileIdentity id;
    id.exists = true;
    id.size = st.st_size;
    id.modified = st.st_mtim;
    id.inode = st.st_ino;
    id.device = st.st_dev;
    return id;
}

CacheContent MakeCacheContent(const ParsedCalendar& parsed, std::uint64_t localNow) {
    CacheContent content;
    content.hadCalendar = parsed.HadCalendar();
    content.appointmentCount = parsed.AppointmentCount();
    content.skipped = parsed.Skipped();
    const std::uint64_t today = localNow - localNow % kDay;
    // Stops at 0 instead of wrapping when fewer than eight days lie before today. Otherwise the
    // loop below covers 8 + 1 + 60 = 69 days, lastDay included.
    content.firstDay = today >= kCacheDaysBefore * kDay ? today - kCacheDaysBefore * kDay : 0;
    const std::uint64_t lastDay = today + kCacheDaysAfter * kDay;
    std::unique_ptr<DayWalks> walks = parsed.WalksFromDays(content.firstDay, lastDay);
    for (std::uint64_t day = content.firstDay; day <= lastDay; day += kDay) {
        CachedWalk kept;
        std::unique_ptr<OccurrenceSource> walk = walks->From(day);
        CalendarOccurrence o;
        kept.ended = true;
        while (walk->Next(o)) {
            // The occurrence that stops the loop is not kept, so ended is false only when more is
            // known to follow: exactly 4096 occurrences still count as ended. Starts come in
            // order, so once one lies past the span, the later ones do too.
            if (kept.occurrences.size() >= kKeptAtMost ||
                (kept.occurrences.size() >= kKeptAtLeast && o.start > day + kKeptSpan)) {
                kept.ended = false;
                break;
            }
            kept.occurrences.push_back(o);
        }
        content.days.push_back(std::move(kept));
    }
    return content;
}

std::shared_ptr<const ParsedCalendar> CachedCalendar(CacheFront front, ReadCachePart read,
                                                     ParseLater parse) {
    // Nothing is read or parsed yet; whatever read and parse hold stays alive as long as the
    // calendar does.
    return std::make_shared<CacheCalendar>(std::move(front), std::move(read), std::move(parse));
}

}  // namespace platform::calendar
