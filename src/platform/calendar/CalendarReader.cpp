/*
 * Turns calendar text or an open file into a ParsedCalendar by calling a separately loaded module
 * through its table of C functions. The module is loaded and its version checked on first need,
 * and that outcome is kept for the life of the process. Handles from the module are wrapped in
 * objects whose destructors give them back through the same table. Occurrences and skip reasons
 * are copied into the caller's own strings on the way out, since the module's pointers are
 * short-lived. Empty text takes a shortcut to one shared, empty calendar.
 */
#include "platform/calendar/CalendarReader.h"

#include <dlfcn.h>

#include "platform/calendar/CalendarEngine.h"
#include "platform/files/ProgramLinks.h"

namespace platform::calendar {

namespace fs = std::filesystem;

namespace {

// What a missing or empty file holds, known without the module.
class EmptyCalendar : public ParsedCalendar {
  public:
    bool HadCalendar() const override { return false; }
    std::size_t AppointmentCount() const override { return 0; }
    std::vector<CalendarSkip> Skipped() const override { return {}; }
    std::unique_ptr<OccurrenceSource> OccurrencesEndingFrom(std::uint64_t) const override {
        struct Nothing : OccurrenceSource {
            bool Next(CalendarOccurrence&) override { return false; }
        };
        return std::make_unique<Nothing>();
    }
    std::vector<CalendarOccurrence> AppointmentsStartingFrom(std::uint64_t) const override {
        return {};
    }
    std::unique_ptr<DayWalks> WalksFromDays(std::uint64_t, std::uint64_t) const override {
        struct NoDays : DayWalks {
            explicit NoDays(const EmptyCalendar& calendar) : calendar_(calendar) {}
            std::unique_ptr<OccurrenceSource> From(std::uint64_t day) override {
                return calendar_.OccurrencesEndingFrom(day);
            }
            // Only a reference, so the calendar must outlive these walks; the one
            // EmptyParsedCalendar hands out is static and also kept by its holders.
            const EmptyCalendar& calendar_;
        };
        return std::make_unique<NoDays>(*this);
    }
};

// The reader module, loaded the first time there is text to read; it stays loaded, since the
// parsed copies the process keeps are its objects.
Result<const MxbCalendarModule*> Reader() {
    // Initialised once even when several threads arrive together. A failure is kept just like a
    // success, so later calls get the same error without another attempt to load.
    static const Result<const MxbCalendarModule*> reader =
        []() -> Result<const MxbCalendarModule*> {
        fs::path file = HostBinaryFolder() / kCalendarModuleFileName;
        // RTLD_NOW resolves the module's symbols here, so a missing one fails the load instead of
        // a later call; RTLD_LOCAL keeps its symbols from serving libraries loaded afterwards.
        void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            return Status::Error(std::string("cannot load the calendar reader: ") + dlerror());
        auto entry = reinterpret_cast<MxbCalendarModuleEntryFunction>(
            dlsym(handle, kCalendarModuleEntryName));
        const MxbCalendarModule* module = entry ? entry() : nullptr;
        // The version is compared before any function of the table is called, since another
        // version may lay the table out differently. A missing entry symbol leaves module null and
        // ends in the same error.
        if (!module || module->abiVersion != kCalendarModuleAbiVersion)
            return Status::Error("the calendar reader " + file.string() + " is of another build");
        return module;
    }();
    return reader;
}

// A walk of the module's, its occurrences copied out as they come.
class ModuleWalk : public OccurrenceSource {
  public:
    // Takes over the walk handle, null included, and ends it in the destructor.
    ModuleWalk(const MxbCalendarModule* module, MxbCalendarWalk* walk)
        : module_(module), walk_(walk) {}
    ~ModuleWalk() override {
        if (walk_)
            module_->endWalk(walk_);
    }
    // A copy would end the same walk twice.
    ModuleWalk(const ModuleWalk&) = delete;
    ModuleWalk& operator=(const ModuleWalk&) = delete;

    bool Next(CalendarOccurrence& occurrence) override {
        MxbCalendarOccurrence next{};
        // At the end of the walk, or without one, the caller's occurrence is left as it was.
        if (!walk_ || !module_->next(walk_, &next))
            return false;
        occurrence.start = next.start;
        occurrence.end = next.end;
        occurrence.startUtc = next.startUtc;
        occurrence.endUtc = next.endUtc;
        occurrence.busyStatus = next.busyStatus;
        occurrence.allDay = next.allDay != 0;
        // The module's texts last only until the next step, so they are copied by pointer and
        // length; assign can reuse the room the caller's strings already have.
        occurrence.categories.assign(next.categories, next.categoriesLength);
        occurrence.summary.assign(next.summary, next.summaryLength);
        return true;
    }

  private:
    const MxbCalendarModule* module_;
    MxbCalendarWalk* walk_;  // null when the module could not start it: a walk without occurrences
};

// Owns the module's handle for a run of days. Walks taken from it may outlive it, because on the
// module's side each holds its own share of the passes.
class ModuleDays : public DayWalks {
  public:
    ModuleDays(const MxbCalendarModule* module, MxbCalendarDays* days)
        : module_(module), days_(days) {}
    ~ModuleDays() override {
        if (days_)
            module_->releaseDays(days_);
    }
    ModuleDays(const ModuleDays&) = delete;
    ModuleDays& operator=(const ModuleDays&) = delete;

    std::unique_ptr<OccurrenceSource> From(std::uint64_t day) override {
        // A null handle still gives a walk object, so callers get an empty walk to step through
        // and need no null check.
        return std::make_unique<ModuleWalk>(module_,
                                            days_ ? module_->walkFromDay(days_, day) : nullptr);
    }

  private:
    const MxbCalendarModule* module_;
    MxbCalendarDays* days_;  // null when the module could not make them: walks without occurrences
};

class ModuleCalendar : public ParsedCalendar {
  public:
    // The store must not be null: the methods and the destructor pass it on unchecked, and Parsed
    // turns a null away beforehand.
    ModuleCalendar(const MxbCalendarModule* module, MxbCalendarStore* store)
        : module_(module), store_(store) {}
    ~ModuleCalendar() override { module_->releaseStore(store_); }
    ModuleCalendar(const ModuleCalendar&) = delete;
    ModuleCalendar& operator=(const ModuleCalendar&) = delete;

    bool HadCalendar() const override { return module_->hadCalendar(store_) != 0; }
    std::size_t AppointmentCount() const override { return module_->appointmentCount(store_); }
    std::vector<CalendarSkip> Skipped() const override {
        std::vector<CalendarSkip> skipped;
        MxbCalendarSkip skip{};
        // The module returns 0 for the first index past the end, which stops the loop: with two
        // skipped parts, indexes 0 and 1 are copied and 2 ends it.
        for (std::size_t i = 0; module_->skipped(store_, i, &skip); ++i)
            skipped.push_back(
                {skip.firstLine, skip.lastLine, std::string(skip.why, skip.whyLength)});
        return skipped;
    }
    std::unique_ptr<OccurrenceSource> OccurrencesEndingFrom(std::uint64_t endsFrom) const override {
        return std::make_unique<ModuleWalk>(module_,
                                            module_->occurrencesEndingFrom(store_, endsFrom));
    }
    std::vector<CalendarOccurrence> AppointmentsStartingFrom(
        std::uint64_t startsFrom) const override {
        // A local walk, so its handle is given back on return and also if growing the vector
        // throws.
        ModuleWalk walk(module_, module_->appointmentsStartingFrom(store_, startsFrom));
        std::vector<CalendarOccurrence> found;
        CalendarOccurrence occurrence;
        while (walk.Next(occurrence))
            found.push_back(occurrence);
        return found;
    }
    std::unique_ptr<DayWalks> WalksFromDays(std::uint64_t firstDay,
                                            std::uint64_t lastDay) const override {
        return std::make_unique<ModuleDays>(module_,
                                            module_->walksFromDays(store_, firstDay, lastDay));
    }

  private:
    const MxbCalendarModule* module_;
    MxbCalendarStore* store_;
};

Result<std::shared_ptr<const ParsedCalendar>> Parsed(const MxbCalendarModule* module,
                                                     MxbCalendarStore* store) {
    // Null has to stop here, before a ModuleCalendar is built around it.
    if (!store)
        return Status::Error("the calendar reader ran out of memory");
    return std::shared_ptr<const ParsedCalendar>(std::make_shared<ModuleCalendar>(module, store));
}

}  // namespace

std::shared_ptr<const ParsedCalendar> EmptyParsedCalendar() {
    // One instance serves everyone: it is const and has no state of its own.
    static const std::shared_ptr<const ParsedCalendar> empty = std::make_shared<EmptyCalendar>();
    return empty;
}

Result<std::shared_ptr<const ParsedCalendar>> ParseWithModule(std::string_view text) {
    // Answered before Reader() is called, so empty text needs no module and succeeds even where
    // the module cannot be loaded.
    if (text.empty())
        return EmptyParsedCalendar();
    const MxbCalendarModule* module = MXB_TRY(Reader());
    return Parsed(module, module->parse(text.data(), text.size()));
}

Result<std::shared_ptr<const ParsedCalendar>> ParseFileWithModule(int fd) {
    // Unlike the text path, an empty file does load the module, which finds out the size itself.
    // The descriptor is not closed by the parse and stays the caller's.
    const MxbCalendarModule* module = MXB_TRY(Reader());
    return Parsed(module, module->parseFile(fd));
}

}  // namespace platform::calendar
