// The walk over occurrences: every recurring series expands lazily from the point the walk
// starts at (libical's iterators, set forward where libical can be), the series are merged in
// start order, and the single appointments, kept sorted since the file was read, are merged in.
// A question that stops at its first answer therefore expands only what lies before it.
#include <algorithm>
#include <deque>

#include "platform/base/Time.h"
#include "platform/calendar/CalendarStore.h"

namespace platform::calendar {

namespace {

// What one rule may cost a walk. libical's own loops end at the rule's UNTIL, which the walk
// sets no later than the horizon. Rules that step by the hour or less would still take
// millions of steps to reach it, so they get at most kSubDailySteps steps past the point the
// walk starts from. And no rule gives a walk more than kMaxSteps instances (a COUNT rule is
// counted from its start, so a long one from years ago ends there).
constexpr std::int64_t kSubDailySteps = 20000;
constexpr long kMaxSteps = 100000;

bool NoByParts(const icalrecurrencetype& rule) {
    const short* parts[] = {rule.by_second,  rule.by_minute,    rule.by_hour,
                            rule.by_day,     rule.by_month_day, rule.by_year_day,
                            rule.by_week_no, rule.by_month,     rule.by_set_pos};
    for (const short* part : parts)
        if (part[0] != ICAL_RECURRENCE_ARRAY_MAX)
            return false;
    return true;
}

// Moves a counted rule's start on to its last instance before target and takes the instances
// passed over off its count, where they can be counted without walking them: a rule without BY
// parts has one instance per step (by months or years, unless its day is one that some months
// or years lack). False when no counted instance is left from target on.
bool SkipCountedInstances(icalrecurrencetype& rule, icaltimetype& start,
                          const icaltimetype& target) {
    if (!NoByParts(rule) || icaltime_compare(target, start) <= 0)
        return true;
    const std::int64_t interval = std::max<std::int64_t>(1, rule.interval);
    std::int64_t steps = 0;
    switch (rule.freq) {
        case ICAL_SECONDLY_RECURRENCE:
        case ICAL_MINUTELY_RECURRENCE:
        case ICAL_HOURLY_RECURRENCE:
        case ICAL_DAILY_RECURRENCE:
        case ICAL_WEEKLY_RECURRENCE: {
            const std::int64_t unit = rule.freq == ICAL_SECONDLY_RECURRENCE   ? 1
                                      : rule.freq == ICAL_MINUTELY_RECURRENCE ? 60
                                      : rule.freq == ICAL_HOURLY_RECURRENCE   ? 3600
                                      : rule.freq == ICAL_DAILY_RECURRENCE    ? 86400
                                                                              : 7 * 86400;
            steps = (WallSeconds(target) - WallSeconds(start)) / (unit * interval);
            steps = std::min<std::int64_t>(steps, rule.count - 1);
            start = AddWallSeconds(start, steps * unit * interval);
            break;
        }
        case ICAL_MONTHLY_RECURRENCE:
        case ICAL_YEARLY_RECURRENCE: {
            if (start.day > 28)
                return true;  // some months have no such day, and those do not count
            const std::int64_t months = (rule.freq == ICAL_MONTHLY_RECURRENCE ? 1 : 12) * interval;
            const std::int64_t apart = (static_cast<std::int64_t>(target.year) - start.year) * 12 +
                                       (target.month - start.month) - 1;
            steps =
                std::min<std::int64_t>(std::max<std::int64_t>(0, apart / months), rule.count - 1);
            const std::int64_t month = start.month - 1 + steps * months;
            start.year = static_cast<int>(start.year + month / 12);
            start.month = static_cast<int>(month % 12 + 1);
            break;
        }
        default:
            return true;
    }
    rule.count -= static_cast<int>(steps);
    return rule.count > 0;
}

std::int64_t SubDailyStep(const icalrecurrencetype& rule) {
    std::int64_t interval = std::max<std::int64_t>(1, rule.interval);
    switch (rule.freq) {
        case ICAL_SECONDLY_RECURRENCE:
            return interval;
        case ICAL_MINUTELY_RECURRENCE:
            return interval * 60;
        case ICAL_HOURLY_RECURRENCE:
            return interval * 3600;
        default:
            return 0;
    }
}

}  // namespace

bool OccurrenceBefore(const CalendarOccurrence& a, std::size_t orderA, const CalendarOccurrence& b,
                      std::size_t orderB) {
    if (a.start != b.start)
        return a.start < b.start;
    if (a.end != b.end)
        return a.end < b.end;
    return orderA < orderB;
}

// The occurrences of one series that end at or after endsFrom, in start order, up to the
// horizon (by default kHorizon after endsFrom).
class SeriesCursor : public SeriesWalk {
  public:
    // startsFrom: also only occurrences that start then or later are of interest.
    SeriesCursor(const Series& series, std::uint64_t endsFrom, std::uint64_t startsFrom = 0,
                 std::uint64_t horizonEnd = 0);
    ~SeriesCursor() override;
    SeriesCursor(const SeriesCursor&) = delete;
    SeriesCursor& operator=(const SeriesCursor&) = delete;

    bool Advance() override;
    const CalendarOccurrence& Current() const override { return current_; }
    std::size_t Order() const override { return series_.order; }
    // The local file time the current occurrence's length reaches, before its end is kept from
    // coming before its start: what tells whether it ends at or after a point.
    std::uint64_t Reach() const { return reach_; }

  private:
    struct RuleSource {
        icalrecur_iterator* iterator = nullptr;
        icaltimetype next{};
        bool has = false;
        long steps = 0;
    };
    static void Pull(RuleSource& source);
    bool Excluded(const icaltimetype& instance, std::int64_t key) const;

    const Series& series_;
    std::uint64_t endsFrom_;
    std::uint64_t horizonEnd_;
    std::vector<RuleSource> rules_;
    std::size_t nextExtra_ = 0;
    bool startPending_ = true;
    bool emitted_ = false;
    std::int64_t lastKey_ = 0;
    std::uint64_t reach_ = 0;
    CalendarOccurrence current_;
};

SeriesCursor::SeriesCursor(const Series& series, std::uint64_t endsFrom, std::uint64_t startsFrom,
                           std::uint64_t horizonEnd)
    : series_(series),
      endsFrom_(endsFrom),
      horizonEnd_(horizonEnd ? horizonEnd : endsFrom + kHorizon) {
    // Instances that start before this cannot end at endsFrom or later. A floating or all-day
    // series counts the device's own wall clock, so its length is exact; a zoned one has a few
    // hours to spare for changes of the clocks that its zone and the device's make at different
    // moments.
    std::int64_t spare = series.base.form == TimeForm::Zoned ? 4 * 3600 : 0;
    icaltimetype target = AddWallSeconds(SeriesTime(endsFrom, series), -(series.duration + spare));
    if (startsFrom != 0) {
        icaltimetype earliest = AddWallSeconds(SeriesTime(startsFrom, series), -spare);
        if (icaltime_compare(earliest, target) > 0)
            target = earliest;
    }
    icaltimetype horizon = SeriesTime(horizonEnd_, series);
    for (const icalrecurrencetype& stored : series.rules) {
        icalrecurrencetype rule = stored;
        icaltimetype start = series.start;
        icaltimetype until = horizon;
        std::int64_t step = SubDailyStep(rule);
        if (step > 0 && rule.count == 0) {
            // libical cannot set these forward, so the start moves on by whole steps.
            std::int64_t skip = (WallSeconds(target) - WallSeconds(start)) / step;
            if (skip > 0)
                start = AddWallSeconds(start, skip * step);
        }
        if (rule.count > 0 && !SkipCountedInstances(rule, start, target))
            continue;  // every instance it counts lies before the point asked about
        if (step > 0) {
            icaltimetype limit = AddWallSeconds(start, kSubDailySteps * step);
            if (icaltime_compare(limit, until) < 0)
                until = limit;
        }
        if (!icaltime_is_null_time(rule.until) && icaltime_compare(rule.until, target) < 0)
            continue;  // it ended before the point asked about
        if (icaltime_is_null_time(rule.until) || icaltime_compare(until, rule.until) < 0)
            rule.until = until;
        RuleSource source;
        source.iterator = icalrecur_iterator_new(rule, start);
        if (!source.iterator)
            continue;
        if (rule.count == 0 && step == 0 && icaltime_compare(target, start) > 0)
            icalrecur_iterator_set_start(source.iterator, target);
        Pull(source);
        rules_.push_back(source);
    }
}

SeriesCursor::~SeriesCursor() {
    for (RuleSource& source : rules_)
        icalrecur_iterator_free(source.iterator);
}

void SeriesCursor::Pull(RuleSource& source) {
    source.has = false;
    if (source.steps >= kMaxSteps)
        return;
    ++source.steps;
    icaltimetype next = icalrecur_iterator_next(source.iterator);
    if (icaltime_is_null_time(next))
        return;
    source.next = next;
    source.has = true;
}

bool SeriesCursor::Excluded(const icaltimetype& instance, std::int64_t key) const {
    if (std::binary_search(series_.excluded.begin(), series_.excluded.end(), key))
        return true;
    return !series_.excludedDays.empty() &&
           std::binary_search(series_.excludedDays.begin(), series_.excludedDays.end(),
                              DayNumber(WallSeconds(instance)));
}

bool SeriesCursor::Advance() {
    for (;;) {
        // The earliest of DTSTART, the next extra date and each rule's next instance.
        const icaltimetype* best = nullptr;
        std::int64_t bestKey = 0;
        std::int64_t duration = series_.duration;
        RuleSource* fromRule = nullptr;
        auto consider = [&](const icaltimetype& t, std::int64_t length, RuleSource* rule) {
            std::int64_t key = InstanceKey(t, series_.base);
            if (best && key >= bestKey)
                return;
            best = &t;
            bestKey = key;
            duration = length;
            fromRule = rule;
        };
        if (startPending_)
            consider(series_.start, series_.duration, nullptr);
        if (nextExtra_ < series_.extraDates.size())
            consider(series_.extraDates[nextExtra_].start, series_.extraDates[nextExtra_].duration,
                     nullptr);
        for (RuleSource& rule : rules_)
            if (rule.has)
                consider(rule.next, series_.duration, &rule);
        if (!best)
            return false;

        icaltimetype instance = *best;
        if (best == &series_.start)
            startPending_ = false;
        else if (fromRule)
            Pull(*fromRule);
        else
            ++nextExtra_;

        if (emitted_ && bestKey <= lastKey_)
            continue;  // DTSTART is usually the rule's first instance too
        emitted_ = true;
        lastKey_ = bestKey;
        if (Excluded(instance, bestKey))
            continue;
        std::uint64_t start = LocalFileTime(instance, series_.base);
        if (start > horizonEnd_)
            return false;
        reach_ = LocalFileTime(AddWallSeconds(instance, duration), series_.base);
        if (reach_ < endsFrom_)
            continue;
        FillOccurrence(series_, instance, duration, current_);
        return true;
    }
}

namespace {

// Whether one pass over a series, from the first day of a run to the last one's horizon, gives
// each day what a walk from that day gives: true unless a bound on steps could cut the pass
// where a walk from a later day goes on. A rule that steps by the day or more slowly, with at
// most 24 times a day, takes fewer than kMaxSteps steps in the horizon and a few months more.
bool OnePassServesEveryDay(const Series& series) {
    auto values = [](const short* part, int size) {
        int n = 0;
        while (n < size && part[n] != ICAL_RECURRENCE_ARRAY_MAX)
            ++n;
        return std::max(n, 1);
    };
    for (const icalrecurrencetype& rule : series.rules) {
        if (SubDailyStep(rule) > 0)
            return false;
        if (values(rule.by_hour, ICAL_BY_HOUR_SIZE) * values(rule.by_minute, ICAL_BY_MINUTE_SIZE) *
                values(rule.by_second, ICAL_BY_SECOND_SIZE) >
            24)
            return false;
    }
    return true;
}

}  // namespace

// One series walked once over a run of days: what it gave so far, given again to each day's
// walk from the first that can end at or after the day.
class DayPasses::Pass {
  public:
    Pass(const Series& series, std::uint64_t firstDay, std::uint64_t lastDay)
        : cursor_(series, firstDay, 0, lastDay + kHorizon) {}

    struct Found {
        CalendarOccurrence occurrence;
        std::uint64_t reach;
    };
    // The occurrence at that place of the pass, walking on as far as needed; null past its end.
    const Found* At(std::size_t place) {
        while (place >= found_.size() && !ended_) {
            if (cursor_.Advance())
                found_.push_back({cursor_.Current(), cursor_.Reach()});
            else
                ended_ = true;
        }
        return place < found_.size() ? &found_[place] : nullptr;
    }
    // The first place that can end at or after day; the days come in increasing order.
    std::size_t FirstFor(std::uint64_t day) {
        while (const Found* found = At(firstLive_)) {
            if (found->reach >= day)
                break;
            ++firstLive_;
        }
        return firstLive_;
    }

  private:
    SeriesCursor cursor_;
    std::deque<Found> found_;  // keeps its elements in place as it grows
    bool ended_ = false;
    std::size_t firstLive_ = 0;
};

namespace {

// A day's walk of a series, taken from its pass: what SeriesCursor from that day gives.
class PassedSeries : public SeriesWalk {
  public:
    PassedSeries(DayPasses::Pass& pass, std::size_t order, std::uint64_t endsFrom)
        : pass_(pass), order_(order), endsFrom_(endsFrom), next_(pass.FirstFor(endsFrom)) {}

    bool Advance() override {
        while (const DayPasses::Pass::Found* found = pass_.At(next_)) {
            ++next_;
            if (found->occurrence.start > endsFrom_ + kHorizon)
                return false;
            if (found->reach < endsFrom_)
                continue;
            current_ = &found->occurrence;
            return true;
        }
        return false;
    }
    const CalendarOccurrence& Current() const override { return *current_; }
    std::size_t Order() const override { return order_; }

  private:
    DayPasses::Pass& pass_;
    std::size_t order_;
    std::uint64_t endsFrom_;
    std::size_t next_;
    const CalendarOccurrence* current_ = nullptr;
};

}  // namespace

DayPasses::DayPasses(std::shared_ptr<const Store> store, std::uint64_t firstDay,
                     std::uint64_t lastDay)
    : store_(std::move(store)) {
    for (const Series& series : store_->series)
        passes_.push_back(OnePassServesEveryDay(series)
                              ? std::make_unique<Pass>(series, firstDay, lastDay)
                              : nullptr);
}

DayPasses::~DayPasses() = default;

DayPasses::Pass* DayPasses::PassOf(const Series& series) {
    return passes_[static_cast<std::size_t>(&series - store_->series.data())].get();
}

std::unique_ptr<OccurrenceMerge> DayPasses::From(std::uint64_t day) {
    return std::make_unique<OccurrenceMerge>(*store_, day, this);
}

bool OccurrenceMerge::Later::operator()(const SeriesWalk* a, const SeriesWalk* b) const {
    return OccurrenceBefore(b->Current(), b->Order(), a->Current(), a->Order());
}

OccurrenceMerge::OccurrenceMerge(const Store& store, std::uint64_t endsFrom, DayPasses* passes)
    : store_(store), endsFrom_(endsFrom) {
    for (const Series& series : store_.series) {
        DayPasses::Pass* pass = passes ? passes->PassOf(series) : nullptr;
        std::unique_ptr<SeriesWalk> walk;
        if (pass)
            walk = std::make_unique<PassedSeries>(*pass, series.order, endsFrom);
        else
            walk = std::make_unique<SeriesCursor>(series, endsFrom);
        if (!walk->Advance())
            continue;
        heap_.push_back(walk.get());
        walks_.push_back(std::move(walk));
    }
    std::make_heap(heap_.begin(), heap_.end(), Later{});
    // Singles are sorted by start; none that starts before this can end at endsFrom or later.
    std::uint64_t earliest = endsFrom > store_.longestSingle ? endsFrom - store_.longestSingle : 0;
    auto first =
        std::lower_bound(store_.singles.begin(), store_.singles.end(), earliest,
                         [](const Single& s, std::uint64_t t) { return s.occurrence.start < t; });
    nextSingle_ = static_cast<std::size_t>(first - store_.singles.begin());
}

OccurrenceMerge::~OccurrenceMerge() = default;

bool OccurrenceMerge::Next(CalendarOccurrence& occurrence) {
    const auto& singles = store_.singles;
    while (nextSingle_ < singles.size() && singles[nextSingle_].occurrence.end < endsFrom_)
        ++nextSingle_;
    const Single* single = nullptr;
    if (nextSingle_ < singles.size() &&
        singles[nextSingle_].occurrence.start <= endsFrom_ + kHorizon)
        single = &singles[nextSingle_];
    SeriesWalk* cursor = heap_.empty() ? nullptr : heap_.front();
    if (single && (!cursor || OccurrenceBefore(single->occurrence, single->order, cursor->Current(),
                                               cursor->Order()))) {
        occurrence = single->occurrence;
        ++nextSingle_;
        return true;
    }
    if (!cursor)
        return false;
    std::pop_heap(heap_.begin(), heap_.end(), Later{});
    occurrence = cursor->Current();
    if (cursor->Advance())
        std::push_heap(heap_.begin(), heap_.end(), Later{});
    else
        heap_.pop_back();
    return true;
}

// Beyond this many occurrences a walk goes on by itself rather than making the memo longer.
constexpr std::size_t kMemoLength = 1000;

OccurrenceWalk::OccurrenceWalk(std::shared_ptr<const Store> store, std::uint64_t endsFrom)
    : store_(std::move(store)) {
    if (!store_->memo || store_->memo->endsFrom != endsFrom)
        store_->memo = std::make_shared<WalkMemo>(*store_, endsFrom);
    memo_ = store_->memo;
}

OccurrenceWalk::~OccurrenceWalk() = default;

bool OccurrenceWalk::Next(CalendarOccurrence& occurrence) {
    if (own_)
        return own_->Next(occurrence);
    if (next_ < memo_->found.size()) {
        occurrence = memo_->found[next_++];
        return true;
    }
    if (memo_->ended)
        return false;
    if (memo_->found.size() >= kMemoLength) {
        own_ = std::make_unique<OccurrenceMerge>(*store_, memo_->endsFrom);
        for (std::size_t i = 0; i < next_; ++i)
            own_->Next(occurrence);
        return own_->Next(occurrence);
    }
    if (!memo_->merge.Next(occurrence)) {
        memo_->ended = true;
        return false;
    }
    memo_->found.push_back(occurrence);
    ++next_;
    return true;
}

bool FirstStartFrom(const Series& series, std::uint64_t startsFrom,
                    CalendarOccurrence& occurrence) {
    SeriesCursor cursor(series, startsFrom, startsFrom);
    while (cursor.Advance()) {
        if (cursor.Current().start >= startsFrom) {
            occurrence = cursor.Current();
            return true;
        }
    }
    return false;
}

}  // namespace platform::calendar
