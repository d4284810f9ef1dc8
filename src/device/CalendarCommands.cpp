// calendar import|show|clear: the device's calendar, as the program sees it.
#include <cstdio>
#include <string>

#include "device/Commands.h"
#include "device/OutputFormat.h"
#include "platform/base/Text.h"
#include "platform/calendar/Calendar.h"
#include "platform/clock/Clock.h"
#include "platform/storage/Journal.h"

namespace mxbdevice {

namespace {

// Indexed by an occurrence's busyStatus, so the order matters; RunCalendarShow checks the range 0
// to 3 first.
constexpr const char* kBusyNames[] = {"free", "tentative", "busy", "out of office"};

// The conversion shifts no time zone, so a local time stays local. A value that is no valid file
// time prints as "?", and its row keeps all its columns.
std::string LocalText(std::uint64_t localFileTime) {
    SYSTEMTIME time{};
    FILETIME fileTime = platform::MakeFileTime(localFileTime);
    if (!FileTimeToSystemTime(&fileTime, &time))
        return "?";
    return platform::FormatLocalTime(time);
}

// What the calendar could not read, on standard error: the count is the file's own business,
// a person needs to know what of it the phone will not see. A file of garbage is one long list,
// so it is cut short.
void ReportSkipped(const std::vector<platform::CalendarSkip>& skipped) {
    constexpr std::size_t kShown = 20;
    for (std::size_t i = 0; i < skipped.size() && i < kShown; ++i)
        std::fprintf(stderr, "skipped %s\n", platform::DescribeSkip(skipped[i]).c_str());
    // With 23 skipped parts, 20 are listed and this line reports the other 3; with exactly 20 it
    // is not printed.
    if (skipped.size() > kShown)
        std::fprintf(stderr, "skipped %zu more parts of the file\n", skipped.size() - kShown);
}

}  // namespace

// Skipped parts do not make the import fail: they are reported and the exit code is still kExitOk.
int RunCalendarImport(const Invocation& in) {
    if (!OpenDevice())
        return kExitFailed;
    auto imported = platform::ImportCalendar(in.words[0]);
    if (!imported)
        return Fail(imported.message());
    std::size_t count = imported.value().appointments;
    std::printf("%zu appointment%s\n", count, count == 1 ? "" : "s");
    // Flushed before the skip list goes to standard error, so the count comes first when both
    // streams share one terminal or file.
    std::fflush(stdout);
    ReportSkipped(imported.value().skipped);
    return kExitOk;
}

int RunCalendarShow(const Invocation& in) {
    std::optional<OutputFormat> format = ChosenFormat(in);
    if (!format)
        return kExitUsage;
    // The limit when --count is not given.
    long long count = 20;
    if (auto text = in.Value("--count")) {
        auto number = ParseNumber(*text);
        if (!number || *number < 1)
            return UsageError(in, "--count wants a number from 1, not '" + *text + "'");
        count = *number;
    }
    // Opened only after the format and the count are accepted, so a usage error returns without
    // touching the device.
    if (!OpenDevice())
        return kExitFailed;
    auto calendar = platform::Calendar::Open();
    if (!calendar)
        return Fail(calendar.message());
    // The walk starts from the device's local time, not UTC, because the occurrences' times are
    // printed as local ones without conversion.
    SYSTEMTIME now;
    GetLocalTime(&now);
    FILETIME nowFileTime{};
    SystemTimeToFileTime(&now, &nowFileTime);
    // Stays empty for kPeople, and that emptiness is what selects the plain printf lines in the
    // loop below.
    std::optional<RecordWriter> records;
    if (*format != OutputFormat::kPeople)
        records.emplace(*format, std::vector<std::string>{"start", "end", "busy", "all_day",
                                                          "categories", "summary"});
    // What still runs or is still to come: an appointment under way shows with its end.
    auto walk = calendar->OccurrencesEndingFrom(platform::FileTimeValue(nowFileTime));
    platform::CalendarOccurrence occurrence;
    // The limit is tested before Next, so once count rows are out no further occurrence is
    // fetched; the walk may also end earlier.
    for (long long shown = 0; shown < count && walk.Next(occurrence); ++shown) {
        // A status outside 0 to 3 is shown as "busy" instead of reading past the table.
        const char* busy = occurrence.busyStatus >= 0 && occurrence.busyStatus <= 3
                               ? kBusyNames[occurrence.busyStatus]
                               : "busy";
        if (records)
            records->Write({LocalText(occurrence.start), LocalText(occurrence.end), busy,
                            occurrence.allDay, platform::ToUtf8(occurrence.categories),
                            platform::ToUtf8(occurrence.summary)});
        else
            std::printf("%s %s %s%s %s %s\n", LocalText(occurrence.start).c_str(),
                        LocalText(occurrence.end).c_str(), busy,
                        occurrence.allDay ? " all-day" : "",
                        platform::JournalText(occurrence.categories).c_str(),
                        platform::JournalText(occurrence.summary).c_str());
    }
    // Ends the record output even when the loop wrote no row.
    if (records)
        records->End();
    // Puts the rows out ahead of the skip list, as in the import.
    std::fflush(stdout);
    ReportSkipped(calendar->Skipped());
    return kExitOk;
}

int RunCalendarClear(const Invocation&) {
    if (!OpenDevice())
        return kExitFailed;
    platform::Status cleared = platform::ClearCalendar();
    return cleared ? kExitOk : Fail(cleared.message());
}

}  // namespace mxbdevice
