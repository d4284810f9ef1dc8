#include "device/PreviewReport.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <vector>

#include "platform/base/Text.h"
#include "platform/clock/Clock.h"

namespace mxbdevice {

namespace {

constexpr const char* kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::string ModeText(const Preview& preview, int mode) {
    if (mode < 1 || mode > static_cast<int>(preview.modeNames.size()))
        return mode == 0 ? "none" : std::to_string(mode);
    const std::string& name = preview.modeNames[static_cast<std::size_t>(mode - 1)];
    return name.empty() ? std::to_string(mode) : std::to_string(mode) + " " + name;
}

const char* BusyWord(int busy) {
    switch (busy) {
        case 0:
            return "free";
        case 1:
            return "tentative";
        case 2:
            return "busy";
        case 3:
            return "out of office";
        default:
            return "busy status unknown";
    }
}

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

std::string AppointmentText(const PreviewStep& step) {
    std::string text = Quoted(step.summary) + " (" + BusyWord(step.busy);
    if (!step.categories.empty())
        text += ", " + step.categories;
    return text + ")";
}

// The mode whose rule decided a calendar step: the step leaves its number in "SwitchMode".
int RuleOwner(const PreviewStep& step) {
    return std::atoi(step.back.c_str());
}

std::string StepText(const Preview& preview, const PreviewStep& step) {
    std::string text;
    if (step.cause == "time") {
        text = "switch time of mode " + ModeText(preview, step.mode);
        if (!step.applies)
            text += ", while an appointment holds mode " + ModeText(preview, step.current) +
                    ": its end leads there";
    } else if (step.cause == "start") {
        text = "start of " + AppointmentText(step) + ": rule " + step.rule + " of mode " +
               ModeText(preview, RuleOwner(step));
    } else if (step.cause == "end") {
        text = "end of " + AppointmentText(step);
        if (step.holds)
            text += ": another appointment still runs, rule " + step.rule;
        else if (!step.rule.empty())
            text += ": back, rule " + step.rule + " of mode " + ModeText(preview, RuleOwner(step));
        else
            text += ": back";
    } else if (step.cause == "released") {
        text = "no running appointment holds the mode any more";
        if (!step.rule.empty())
            text += ": back, rule " + step.rule + " of mode " + ModeText(preview, RuleOwner(step));
    } else {
        text = step.cause;
    }
    return text;
}

std::string CauseText(const Preview& preview, const PreviewRun& run) {
    if (run.steps.empty())
        return "(the run told no step)";
    std::string text;
    for (const PreviewStep& step : run.steps) {
        if (!text.empty())
            text += "; then ";
        text += StepText(preview, step);
        // A step that fell due before the run (the phone was off, or the preview began later)
        // says when it did.
        if (step.ms / 60000 != run.ms / 60000)
            text += " (due " + PreviewTime(step.ms) + ")";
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
    if (mode < 1 || mode > static_cast<int>(preview.modeNames.size()) ||
        preview.modeNames[static_cast<std::size_t>(mode - 1)].empty())
        return {};
    return preview.modeNames[static_cast<std::size_t>(mode - 1)];
}

// The characters a person sees: UTF-8 continuation bytes take no column.
std::size_t Columns(const std::string& text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

std::string Padded(const std::string& text, std::size_t width) {
    std::size_t columns = Columns(text);
    return columns >= width ? text : text + std::string(width - columns, ' ');
}

// The local midnights of the days the preview covers, and the one after the last.
std::vector<std::int64_t> DayStarts(const Preview& preview) {
    std::vector<std::int64_t> starts;
    SYSTEMTIME day = platform::LocalTimeFromMs(preview.from);
    day.wHour = day.wMinute = day.wSecond = day.wMilliseconds = 0;
    for (;;) {
        std::int64_t start = platform::FirstMsAtOrAfterLocalTime(day);
        starts.push_back(start);
        if (start >= preview.until)
            return starts;
        // The next calendar day, whatever its length.
        SYSTEMTIME noon = platform::LocalTimeFromMs(start + 36 * 3600 * 1000LL);
        day = noon;
        day.wHour = day.wMinute = day.wSecond = day.wMilliseconds = 0;
    }
}

int MinuteOfDay(std::int64_t ms, std::int64_t dayStart, std::int64_t dayEnd) {
    if (ms <= dayStart)
        return 0;
    if (ms >= dayEnd)
        return 1440;
    SYSTEMTIME local = platform::LocalTimeFromMs(ms);
    return local.wHour * 60 + local.wMinute;
}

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
    std::replace(moment.begin(), moment.end(), 'T', ' ');
    return std::string(kWeekdays[local.wDayOfWeek % 7]) + " " + moment;
}

std::string PreviewTable(const Preview& preview) {
    std::string out = "From " + PreviewTime(preview.from) + " to " + PreviewTime(preview.until) +
                      "; the mode now: " + ModeText(preview, preview.initialMode) + "\n\n";
    std::vector<std::vector<std::string>> rows{{"TIME", "MODE", "CAUSE", "EFFECTS"}};
    for (const PreviewRun& run : preview.runs)
        rows.push_back({PreviewTime(run.ms),
                        run.before == run.after
                            ? ModeText(preview, run.after) + " (stays)"
                            : ModeText(preview, run.before) + " -> " + ModeText(preview, run.after),
                        CauseText(preview, run), run.effects.empty() ? "-" : EffectsText(run)});
    std::size_t widths[3] = {0, 0, 0};
    for (const auto& row : rows)
        for (std::size_t i = 0; i < 3; ++i)
            widths[i] = std::max(widths[i], Columns(row[i]));
    for (const auto& row : rows)
        out += Padded(row[0], widths[0]) + "  " + Padded(row[1], widths[1]) + "  " +
               Padded(row[2], widths[2]) + "  " + row[3] + "\n";
    int switches =
        static_cast<int>(std::count_if(preview.runs.begin(), preview.runs.end(),
                                       [](const PreviewRun& r) { return r.before != r.after; }));
    out += "\n" + std::to_string(switches) + (switches == 1 ? " switch" : " switches") + " in " +
           std::to_string(preview.started) + (preview.started == 1 ? " run" : " runs") +
           " of the program";
    if (!preview.ending.empty())
        out += "; " + preview.ending;
    return out + "\n";
}

void WritePreviewRecords(const Preview& preview, OutputFormat format) {
    RecordWriter records(
        format, {"time", "before", "before_name", "after", "after_name", "cause", "effects"});
    for (const PreviewRun& run : preview.runs)
        records.Write({PreviewTime(run.ms), run.before, ModeName(preview, run.before), run.after,
                       ModeName(preview, run.after), CauseText(preview, run), EffectsText(run)});
}

std::string PreviewTimeline(const Preview& preview, const std::string& title) {
    std::string out = "title\t" + OneLine(title) + "\n";
    std::set<int> modes{preview.initialMode};
    for (const PreviewRun& run : preview.runs)
        modes.insert(run.after);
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
        if (run.after == mode)
            continue;
        stretches.push_back({at, run.ms, mode});
        at = run.ms;
        mode = run.after;
    }
    stretches.push_back({at, preview.until, mode});
    auto eachDay = [&](std::int64_t from, std::int64_t until, auto&& write) {
        for (std::size_t d = 0; d + 1 < days.size(); ++d) {
            std::int64_t start = std::max(from, days[d]), end = std::min(until, days[d + 1]);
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
            a = std::max(a, rowEnds[row]);
            rowEnds[row] = std::max(rowEnds[row], b);
            if (a < b)
                out += "band\t" + std::to_string(row) + "\t" + std::to_string(a) + "\t" +
                       std::to_string(b) + "\t" + std::to_string(s.mode) + "\n";
        });
    for (const platform::CalendarOccurrence& a : preview.appointments) {
        std::int64_t from = platform::MsFromFileTime(a.startUtc);
        std::int64_t until = platform::MsFromFileTime(a.endUtc);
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
        eachDay(run.ms, run.ms, [&](std::size_t row, int x, int) {
            out += "switch\t" + std::to_string(row) + "\t" + std::to_string(x) + "\t" +
                   std::to_string(run.after) + "\n";
        });
    }
    return out;
}

}  // namespace mxbdevice
