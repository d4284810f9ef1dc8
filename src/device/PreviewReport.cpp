/*
 * Turns a finished Preview into text: a table for people, records for scripts, and the
 * tab-separated description of a timeline. The table and the records share the wording of causes
 * and effects, which is built up from single steps through the modes' names. The timeline takes
 * another path: it joins the runs into stretches of one mode, cuts these at local midnights and
 * writes them as minutes of a day's row. Nothing here changes the preview, and apart from the
 * records, which go through a RecordWriter, the results are returned as strings.
 */
#include "device/PreviewReport.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <vector>

#include "device/TextColumns.h"
#include "platform/base/Text.h"
#include "platform/base/Time.h"

namespace mxbdevice {

namespace {

// Indexed by SYSTEMTIME's wDayOfWeek, where 0 is Sunday. DaysText has its own table, which begins
// with Monday.
constexpr const char* kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Modes count from 1 while the list counts from 0, so mode 3 is names[2]. A number outside the
// list is shown as it is, and 0 as "none".
std::string ModeText(const ModeNameList& names, int mode) {
    if (mode < 1 || mode > static_cast<int>(names.size()))
        return mode == 0 ? "none" : std::to_string(mode);
    const std::string& name = names[static_cast<std::size_t>(mode - 1)];
    return name.empty() ? std::to_string(mode) : std::to_string(mode) + " " + name;
}

// A mode as the causes name it: by its name, by its number where it has none.
std::string ModeWords(const ModeNameList& names, int mode) {
    std::string text = ModeText(names, mode);
    // Cuts at the first blank only, which is the one after the number: "3 In class" gives "In
    // class", and a bare "3" gives "mode 3".
    std::size_t blank = text.find(' ');
    return blank == std::string::npos ? "mode " + text : text.substr(blank + 1);
}

// Busy statuses as the Calendar page lists them.
std::string StatusWord(int busy) {
    switch (busy) {
        case 0:
            return "Free";
        case 1:
            return "Tentative";
        case 2:
            return "Busy";
        case 3:
        case 4:
            return "Out of office";
        // An unknown status keeps its number, so the report still tells it apart from the others.
        default:
            return "status " + std::to_string(busy);
    }
}

// "Mon-Fri", "Sat, Sun", "every day": the days of a switch time as its entry stores them, "1"
// Monday to "7" Sunday ("0" Sunday too).
std::string DaysText(const std::string& days) {
    constexpr const char* kNames[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    bool on[7] = {};
    // The digits only set flags, so their order and repeats don't matter: '1' sets on[0], while
    // '7' and '0' both set on[6]. Other characters are skipped.
    for (char c : days)
        if (c >= '0' && c <= '7')
            on[c == '0' ? 6 : c - '1'] = true;
    if (std::all_of(std::begin(on), std::end(on), [](bool day) { return day; }))
        return "every day";
    std::string text;
    // Each pass takes one unbroken run of days. "12357" sets 0, 1, 2, 4 and 6 and gives "Mon-Wed,
    // Fri, Sun". Runs don't go round the end of the week: "671" gives "Mon, Sat, Sun".
    for (int day = 0; day < 7;) {
        if (!on[day]) {
            ++day;
            continue;
        }
        int last = day;
        while (last + 1 < 7 && on[last + 1])
            ++last;
        text += (text.empty() ? "" : ", ") + std::string(kNames[day]);
        // A hyphen needs at least three days; two neighbours are listed, as in "Sat, Sun".
        if (last >= day + 2)
            text += "-" + std::string(kNames[last]);
        else if (last == day + 1)
            text += ", " + std::string(kNames[last]);
        day = last + 1;
    }
    return text.empty() ? "no day" : text;
}

// A calendar entry MODE:BUSY:CATEGORY/ as the Calendar page shows it: "Busy + Meeting -> Quiet",
// "any appointment -> Quiet".
std::string RuleText(const ModeNameList& names, const std::string& rule) {
    // Only the first two colons separate fields, so a category may contain colons itself.
    std::size_t first = rule.find(':');
    std::size_t second = first == std::string::npos ? first : rule.find(':', first + 1);
    // An entry without both colons is shown as it is stored, rather than dropped.
    if (second == std::string::npos)
        return rule;
    int mode = std::atoi(rule.substr(0, first).c_str());
    std::string busy = rule.substr(first + 1, second - first - 1);
    std::string category = rule.substr(second + 1);
    if (!category.empty() && category.back() == '/')
        category.pop_back();
    std::string matches;
    // An empty or negative status sets no condition. With mode 3 named Quiet, "3:2:Meeting/" reads
    // "Busy + Meeting -> Quiet" and "3:-1:/" reads "any appointment -> Quiet".
    if (!busy.empty() && std::atoi(busy.c_str()) >= 0)
        matches = StatusWord(std::atoi(busy.c_str()));
    if (!category.empty())
        matches += (matches.empty() ? "" : " + ") + category;
    return (matches.empty() ? "any appointment" : matches) + " -> " + ModeWords(names, mode);
}

std::string Quoted(const std::string& text) {
    return "'" + text + "'";
}

// "(Busy, Meeting)": an appointment's busy status and categories.
std::string AppointmentFields(const PreviewStep& step) {
    std::string text = " (" + StatusWord(step.busy);
    if (!step.categories.empty())
        text += ", " + step.categories;
    return text + ")";
}

}  // namespace

std::string ModeNameText(const ModeNameList& names, int mode) {
    return ModeWords(names, mode);
}

// Chooses the wording by step.cause. Only the fields a cause uses are read, and a cause not listed
// here is returned unchanged, so a new one still shows up in the reports.
std::string SwitchStepText(const ModeNameList& names, const PreviewStep& step) {
    std::string text;
    if (step.cause == "time") {
        text = "switch time";
        if (!step.days.empty())
            text += " " + DaysText(step.days) + " " + step.time;
        // The mode is named only where the rest doesn't make it plain: when the entry's days are
        // missing, or when an appointment kept the switch from taking effect and the run's mode is
        // therefore another one.
        if (step.days.empty() || !step.applies)
            text += " of " + ModeWords(names, step.mode);
        if (!step.applies)
            text += ", while an appointment holds " + ModeWords(names, step.current) +
                    ": its end leads there";
    } else if (step.cause == "start") {
        text = Quoted(step.summary) + " starts" + AppointmentFields(step);
        if (!step.rule.empty())
            text += ": rule " + RuleText(names, step.rule);
    } else if (step.cause == "end") {
        text = Quoted(step.summary) + " ends: ";
        // step.current is the mode in force after the end in both cases; holds decides only
        // whether another appointment or the return to the earlier mode is given as the reason.
        text += step.holds ? "another appointment still holds " + ModeWords(names, step.current)
                           : "back to " + ModeWords(names, step.current);
    } else if (step.cause == "released") {
        text = "no appointment holds the calendar's mode any more: back to " +
               ModeWords(names, step.current);
    } else if (step.cause == "setmode") {
        text = "chosen with SetMode";
    } else if (step.cause == "menu") {
        text = "chosen in the menu";
    } else if (step.cause == "picture") {
        text = "chosen in the mode picture";
    } else if (step.cause == "manage") {
        text = "applied in Manage Modes";
    } else {
        text = step.cause;
    }
    return text;
}

namespace {

// When a step fell due, in the words of a run that came later: the time of day, the weekday
// too when it was another day.
std::string DueText(std::int64_t due, std::int64_t ran) {
    SYSTEMTIME at = platform::LocalTimeFromMs(due);
    SYSTEMTIME run = platform::LocalTimeFromMs(ran);
    char clock[16];
    std::snprintf(clock, sizeof clock, "%02u:%02u", unsigned{at.wHour}, unsigned{at.wMinute});
    // Compares calendar dates and not a span of 24 hours: due at 23:50 and run at 00:10 are
    // different days, so the weekday is added.
    bool sameDay = at.wYear == run.wYear && at.wMonth == run.wMonth && at.wDay == run.wDay;
    return sameDay ? clock : std::string(kWeekdays[at.wDayOfWeek % 7]) + " " + clock;
}

}  // namespace

std::string LateText(const PreviewStep& step, std::int64_t ran) {
    // Compares whole minutes: a step due at 07:30:00 and run at 07:30:59 is on time, while one run
    // at 07:31:00 is late.
    if (step.ms / 60000 == ran / 60000)
        return "";
    return " (late: due " + DueText(step.ms, ran) + ", the phone was off)";
}

namespace {

// One run may carry out several steps; they are told in their stored order, joined by "; then ",
// each with its own lateness.
std::string CauseText(const Preview& preview, const PreviewRun& run) {
    if (run.steps.empty())
        return "(the run told no step)";
    std::string text;
    for (const PreviewStep& step : run.steps) {
        if (!text.empty())
            text += "; then ";
        text += SwitchStepText(preview.modeNames, step) + LateText(step, run.ms);
    }
    return text;
}

std::string EffectsText(const PreviewRun& run) {
    std::string text;
    for (const PhoneEffect& effect : run.effects)
        text += (text.empty() ? "" : ", ") + effect.Text();
    return text;
}

// A mode's name for scripts: nothing for a mode without a file or a name.
Value ModeName(const Preview& preview, int mode) {
    // The range is tested first, so the index below it is valid. An empty Value, unlike the
    // table's "none" or "mode 3", lets a script see that there is no name.
    if (mode < 1 || mode > static_cast<int>(preview.modeNames.size()) ||
        preview.modeNames[static_cast<std::size_t>(mode - 1)].empty())
        return {};
    return preview.modeNames[static_cast<std::size_t>(mode - 1)];
}

// The local midnights of the days the preview covers, and the one after the last.
std::vector<std::int64_t> DayStarts(const Preview& preview) {
    // Holds one entry more than there are days: row d runs from starts[d] to starts[d + 1], which
    // is why the loops over it stop at d + 1 < size.
    std::vector<std::int64_t> starts;
    SYSTEMTIME day = platform::LocalTimeFromMs(preview.from);
    day.wHour = day.wMinute = day.wSecond = day.wMilliseconds = 0;
    for (;;) {
        std::int64_t start = platform::FirstMsAtOrAfterLocalTime(day);
        // Added before the test, so that the boundary closing the last day is in the list too. The
        // size check below keeps a very short preview from ending up with no row at all.
        starts.push_back(start);
        // A day of which the preview holds less than a minute (it began a few milliseconds
        // after a midnight) would be an empty row.
        if (start >= preview.until || (starts.size() > 1 && start > preview.until - 60000))
            return starts;
        // The next calendar day, whatever its length.
        SYSTEMTIME noon = platform::LocalTimeFromMs(start + 36 * 3600 * 1000LL);
        // 36 hours after a midnight is about noon of the next date: 13:00 after a day of 23 hours,
        // 11:00 after one of 25. Adding 24 hours would land on 23:00 of the same date after the
        // long day, and the loop would not move on.
        day = noon;
        day.wHour = day.wMinute = day.wSecond = day.wMilliseconds = 0;
    }
}

// Gives the wall-clock minute, 07:30 as 450, held within 0 to 1440. The day's end must be tested
// apart: its local time is 00:00, which would come out as 0 instead of 1440.
int MinuteOfDay(std::int64_t ms, std::int64_t dayStart, std::int64_t dayEnd) {
    if (ms <= dayStart)
        return 0;
    if (ms >= dayEnd)
        return 1440;
    SYSTEMTIME local = platform::LocalTimeFromMs(ms);
    return local.wHour * 60 + local.wMinute;
}

// The timeline's records are split at tabs and line ends, so a title, mode name or summary
// containing one would break its record.
std::string OneLine(std::string text) {
    for (char& c : text)
        if (c == '\t' || c == '\n' || c == '\r')
            c = ' ';
    return text;
}

}  // namespace

std::string PreviewTime(std::int64_t ms) {
    SYSTEMTIME local = platform::LocalTimeFromMs(ms);
    std::string moment = platform::FormatLocalMoment(ms);
    // The weekday is put in front only after this, or the T of "Tue" and "Thu" would be replaced
    // as well.
    std::replace(moment.begin(), moment.end(), 'T', ' ');
    return std::string(kWeekdays[local.wDayOfWeek % 7]) + " " + moment;
}

std::string PreviewTable(const Preview& preview, std::size_t width) {
    auto wrapped = [&](const std::string& text) {
        std::string lines;
        for (const std::string& line : WrapToWidth(text, width))
            lines += line + "\n";
        return lines;
    };
    // ModeText and not ModeWords is used here and in the MODE column, so that the number stands
    // beside the name.
    std::string out =
        wrapped("From " + PreviewTime(preview.from) + " to " + PreviewTime(preview.until) +
                (preview.past ? "; the mode then: " : "; the mode now: ") +
                ModeText(preview.modeNames, preview.initialMode)) +
        "\n";
    std::vector<std::vector<std::string>> rows{{"TIME", "MODE", "CAUSE", "EFFECTS"}};
    for (const PreviewRun& run : preview.runs)
        rows.push_back({PreviewTime(run.ms),
                        run.before == run.after
                            ? ModeText(preview.modeNames, run.after) + " (stays)"
                            : ModeText(preview.modeNames, run.before) + " -> " +
                                  ModeText(preview.modeNames, run.after),
                        CauseText(preview, run), run.effects.empty() ? "-" : EffectsText(run)});
    out += LayOutTable(rows, 2, width);
    // Counts only runs that changed the mode. The number of runs beside it is the preview's own
    // count, not the number of rows.
    int switches =
        static_cast<int>(std::count_if(preview.runs.begin(), preview.runs.end(),
                                       [](const PreviewRun& r) { return r.before != r.after; }));
    std::string summary = std::to_string(switches) + (switches == 1 ? " switch" : " switches") +
                          " in " + std::to_string(preview.started) +
                          (preview.started == 1 ? " run" : " runs") + " of the program";
    if (!preview.ending.empty())
        summary += "; " + preview.ending;
    return out + "\n" + wrapped(summary);
}

// The values in Write follow the order of the field names given to the writer; changing one means
// changing the other. A run without effects has an empty field here, where the table shows "-".
void WritePreviewRecords(const Preview& preview, OutputFormat format) {
    RecordWriter records(
        format, {"time", "before", "before_name", "after", "after_name", "cause", "effects"});
    // The moment in the spelling of the journal and the schedule, which scripts compare with.
    for (const PreviewRun& run : preview.runs)
        records.Write({platform::FormatLocalMoment(run.ms), run.before,
                       ModeName(preview, run.before), run.after, ModeName(preview, run.after),
                       CauseText(preview, run), EffectsText(run)});
}

std::string PreviewTimeline(const Preview& preview, const std::string& title,
                            std::optional<std::int64_t> now) {
    std::string out = "title\t" + OneLine(title) + "\n";
    // A set, so that each mode is declared once and in ascending order however often it returns.
    // The initial mode is added because no run may lead to it.
    std::set<int> modes{preview.initialMode};
    for (const PreviewRun& run : preview.runs)
        modes.insert(run.after);
    // Numbers without a place in the list, such as 0, get no mode record; their bands still carry
    // the number.
    for (int mode : modes)
        if (mode >= 1 && mode <= static_cast<int>(preview.modeNames.size()))
            out += "mode\t" + std::to_string(mode) + "\t" +
                   OneLine(preview.modeNames[static_cast<std::size_t>(mode - 1)].empty()
                               ? "Mode " + std::to_string(mode)
                               : preview.modeNames[static_cast<std::size_t>(mode - 1)]) +
                   "\n";
    std::vector<std::int64_t> days = DayStarts(preview);
    for (std::size_t d = 0; d + 1 < days.size(); ++d) {
        SYSTEMTIME local = platform::LocalTimeFromMs(days[d]);
        // wMonth counts from 1: January gives 12 % 12 = 0 and December 23 % 12 = 11.
        out += "day\t" + std::string(kWeekdays[local.wDayOfWeek % 7]) + " " +
               std::to_string(local.wDay) + " " + kMonths[(local.wMonth + 11) % 12] + "\n";
    }
    // Each stretch of one mode, cut at local midnights.
    struct Stretch {
        std::int64_t from, until;
        int mode;
    };
    std::vector<Stretch> stretches;
    std::int64_t at = preview.from;
    int mode = preview.initialMode;
    for (const PreviewRun& run : preview.runs) {
        // A run that leaves the mode as it was doesn't cut the band.
        if (run.after == mode)
            continue;
        stretches.push_back({at, run.ms, mode});
        at = run.ms;
        mode = run.after;
    }
    // The last stretch has no switch to close it and lasts to the preview's end. Without any
    // switch it is the only one.
    stretches.push_back({at, preview.until, mode});
    // Calls write once for each row a span touches. From 22:00 to 06:00 gives minutes 1320 to 1440
    // on one row and 0 to 360 on the next.
    auto eachDay = [&](std::int64_t from, std::int64_t until, auto&& write) {
        for (std::size_t d = 0; d + 1 < days.size(); ++d) {
            std::int64_t start = std::max(from, days[d]), end = std::min(until, days[d + 1]);
            // A single moment has no length, so it is placed by the half-open day: midnight
            // belongs to the day it begins, and no moment is drawn twice. A span whose end lies
            // before its start, as clipping can leave it, touches no row.
            bool inDay = from == until ? from >= days[d] && from < days[d + 1] : start < end;
            if (!inDay)
                continue;
            write(d, MinuteOfDay(start, days[d], days[d + 1]),
                  MinuteOfDay(end, days[d], days[d + 1]));
        }
    };
    // Where the clocks go back, a day's wall-clock minutes repeat: a band then starts where the
    // one before it on its row ended, so that no two overlap.
    std::vector<int> rowEnds(days.size(), 0);
    for (const Stretch& s : stretches)
        eachDay(s.from, s.until, [&](std::size_t row, int a, int b) {
            // Say the clocks go back from 03:00 to 02:00, with switches at 02:50 and, in the
            // repeated hour, at 02:20. The first band ends at 170, the second would run from 170
            // to 140 and is dropped below, and the third starts at 170 instead of 140.
            a = std::max(a, rowEnds[row]);
            rowEnds[row] = std::max(rowEnds[row], b);
            if (a < b)
                out += "band\t" + std::to_string(row) + "\t" + std::to_string(a) + "\t" +
                       std::to_string(b) + "\t" + std::to_string(s.mode) + "\n";
        });
    for (const platform::CalendarOccurrence& a : preview.appointments) {
        std::int64_t from = platform::MsFromFileTime(a.startUtc);
        std::int64_t until = platform::MsFromFileTime(a.endUtc);
        // Clipped to the preview, so that an appointment already under way at its start is drawn
        // from there.
        eachDay(std::max(from, preview.from), std::min(until, preview.until),
                [&](std::size_t row, int x, int y) {
                    out += "mark\t" + std::to_string(row) + "\t" + std::to_string(x) + "\t" +
                           std::to_string(std::max(x, y)) + "\t" + std::to_string(a.busyStatus) +
                           "\t" + OneLine(platform::ToUtf8(a.summary)) + "\n";
                });
    }
    int last = preview.initialMode;
    for (const PreviewRun& run : preview.runs) {
        if (run.after == last)
            continue;
        last = run.after;
        // from and until are the same, so eachDay treats the switch as a moment and writes it on
        // one row at most.
        eachDay(run.ms, run.ms, [&](std::size_t row, int x, int) {
            out += "switch\t" + std::to_string(row) + "\t" + std::to_string(x) + "\t" +
                   std::to_string(run.after) + "\n";
        });
    }
    // A moment outside the days shown matches no row and writes nothing.
    if (now)
        eachDay(*now, *now, [&](std::size_t row, int x, int) {
            out += "now\t" + std::to_string(row) + "\t" + std::to_string(x) + "\n";
        });
    return out;
}

}  // namespace mxbdevice
