// The cache's content made from a parsed calendar, and the calendar that answers from it.
#include "platform/calendar/CalendarCache.h"

#include <sys/stat.h>

#include <map>
#include <mutex>
#include <tuple>

namespace platform::calendar {

namespace {

constexpr std::uint64_t kDay = 86400ULL * 10000000ULL;
// How far each day's walk is kept: the program's questions walk from the midnight of the day a
// few hours before their moment to a few hours after it, or on to the next appointment.
constexpr std::uint64_t kKeptSpan = 3 * kDay;
constexpr std::size_t kKeptAtLeast = 32;  // a sparse calendar's next appointments, however far
constexpr std::size_t kKeptAtMost = 4096;

// An occurrence's whole value, for giving each different one a single place.
using OccurrenceKey = std::tuple<std::uint64_t, std::uint64_t, std::uint64_t, std::uint64_t, LONG,
                                 bool, std::wstring, std::wstring>;

OccurrenceKey KeyOf(const CalendarOccurrence& o) {
    return {o.start, o.end, o.startUtc, o.endUtc, o.busyStatus, o.allDay, o.categories, o.summary};
}

// A walk from a cached day: the cache's part, then the parsed calendar's own walk from the same
// day, set past what the cache gave.
class CachedDayWalk : public OccurrenceSource {
  public:
    CachedDayWalk(std::shared_ptr<const ParsedCalendar> calendar, const CacheContent& content,
                  const CachedWalk& day, std::uint64_t endsFrom)
        : calendar_(std::move(calendar)), content_(content), day_(day), endsFrom_(endsFrom) {}

    bool Next(CalendarOccurrence& occurrence) override;

  private:
    std::shared_ptr<const ParsedCalendar> calendar_;  // keeps the content and the parse alive
    const CacheContent& content_;
    const CachedWalk& day_;
    std::uint64_t endsFrom_;
    std::size_t given_ = 0;
    std::unique_ptr<OccurrenceSource> parsed_;
};

class CacheCalendar : public ParsedCalendar, public std::enable_shared_from_this<CacheCalendar> {
  public:
    CacheCalendar(CacheContent content, std::string text, ParseLater parse)
        : content_(std::move(content)), text_(std::move(text)), parse_(parse) {}

    bool HadCalendar() const override { return content_.hadCalendar; }
    std::size_t AppointmentCount() const override { return content_.appointmentCount; }
    std::vector<CalendarSkip> Skipped() const override { return content_.skipped; }
    std::unique_ptr<OccurrenceSource> OccurrencesEndingFrom(std::uint64_t endsFrom) const override {
        if (endsFrom >= content_.firstDay && (endsFrom - content_.firstDay) % kDay == 0) {
            std::uint64_t day = (endsFrom - content_.firstDay) / kDay;
            if (day < content_.days.size())
                return std::make_unique<CachedDayWalk>(shared_from_this(), content_,
                                                       content_.days[day], endsFrom);
        }
        return Parsed().OccurrencesEndingFrom(endsFrom);
    }
    std::vector<CalendarOccurrence> AppointmentsStartingFrom(
        std::uint64_t startsFrom) const override {
        return Parsed().AppointmentsStartingFrom(startsFrom);
    }
    std::unique_ptr<DayWalks> WalksFromDays(std::uint64_t firstDay,
                                            std::uint64_t lastDay) const override {
        return Parsed().WalksFromDays(firstDay, lastDay);
    }

    const ParsedCalendar& Parsed() const {
        std::call_once(parsedOnce_, [this] {
            parsed_ = parse_(text_);
            std::string().swap(text_);  // the parse holds what it needs
        });
        return *parsed_;
    }

  private:
    CacheContent content_;
    mutable std::string text_;
    ParseLater parse_;
    mutable std::once_flag parsedOnce_;
    mutable std::shared_ptr<const ParsedCalendar> parsed_;
};

bool CachedDayWalk::Next(CalendarOccurrence& occurrence) {
    if (!parsed_) {
        if (given_ < day_.occurrences.size()) {
            occurrence = content_.occurrences[day_.occurrences[given_++]];
            return true;
        }
        if (day_.ended)
            return false;
        parsed_ =
            static_cast<const CacheCalendar&>(*calendar_).Parsed().OccurrencesEndingFrom(endsFrom_);
        for (std::size_t i = 0; i < given_; ++i)
            if (!parsed_->Next(occurrence))
                return false;
    }
    return parsed_->Next(occurrence);
}

}  // namespace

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
    content.firstDay = today >= kCacheDaysBefore * kDay ? today - kCacheDaysBefore * kDay : 0;
    std::map<OccurrenceKey, std::uint32_t> places;
    const std::uint64_t lastDay = today + kCacheDaysAfter * kDay;
    std::unique_ptr<DayWalks> walks = parsed.WalksFromDays(content.firstDay, lastDay);
    for (std::uint64_t day = content.firstDay; day <= lastDay; day += kDay) {
        CachedWalk kept;
        std::unique_ptr<OccurrenceSource> walk = walks->From(day);
        CalendarOccurrence o;
        kept.ended = true;
        while (walk->Next(o)) {
            if (kept.occurrences.size() >= kKeptAtMost ||
                (kept.occurrences.size() >= kKeptAtLeast && o.start > day + kKeptSpan)) {
                kept.ended = false;
                break;
            }
            auto [at, added] =
                places.emplace(KeyOf(o), static_cast<std::uint32_t>(content.occurrences.size()));
            if (added)
                content.occurrences.push_back(o);
            kept.occurrences.push_back(at->second);
        }
        content.days.push_back(std::move(kept));
    }
    return content;
}

std::shared_ptr<const ParsedCalendar> CachedCalendar(CacheContent content, std::string text,
                                                     ParseLater parse) {
    return std::make_shared<CacheCalendar>(std::move(content), std::move(text), parse);
}

}  // namespace platform::calendar
