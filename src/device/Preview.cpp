/*
 * Plays a copied phone forward in time and collects what its scheduled runs did. PreviewOnCopy
 * jumps the copy's clock from one registered start to the next, runs the program, and reads the
 * journal lines written since. Lines that hold a switch record become steps; the others update the
 * followed settings or give single effects. The current mode and the settings are carried from run
 * to run, so the end of one run is the beginning of the next. The copy must be selected and its
 * settings and clock set before anything is started on it.
 */
#include "device/Preview.h"

#include <signal.h>

#include <algorithm>
#include <charconv>
#include <memory>
#include <optional>
#include <string_view>
#include <system_error>

#include "core/Decimal.h"
#include "core/GlobalSettings.h"
#include "core/ModeFiles.h"
#include "core/SettingsFile.h"
#include "core/SwitchRecord.h"
#include "device/DeviceRuntime.h"
#include "device/Launch.h"
#include "device/MessageLoop.h"
#include "device/PhoneEffects.h"
#include "platform/base/Text.h"
#include "platform/clock/Clock.h"
#include "platform/files/DevicePaths.h"
#include "platform/schedule/Schedule.h"
#include "platform/storage/Device.h"
#include "platform/storage/DeviceTime.h"
#include "platform/storage/Journal.h"
#include "platform/windows/Windows.h"
#include "switching/Watcher.h"

using namespace core;

namespace mxbdevice {

namespace {

// A program that registers its next start at or before the moment it was started for, again
// and again, would keep the preview at one moment for ever.
constexpr int kMostRunsAtOneMoment = 20;

// The trace's numbers, read as the program writes them.
int NumberField(std::string_view text, int fallback) {
    // A field ParseDecimal does not accept takes the fallback instead of spoiling the whole step.
    return ParseDecimal(platform::FromUtf8(text)).value_or(fallback);
}

}  // namespace

std::vector<platform::CalendarOccurrence> AppointmentsBetween(std::int64_t from,
                                                              std::int64_t until) {
    std::vector<platform::CalendarOccurrence> appointments;
    auto calendar = platform::Calendar::Open();
    // A device whose calendar does not open gives an empty list, not an error.
    if (!calendar)
        return appointments;
    std::uint64_t fromUtc = platform::FileTimeFromMs(from);
    std::uint64_t untilUtc = platform::FileTimeFromMs(until);
    // The walk goes by local times; a day's margin takes in every zone's offset.
    constexpr std::uint64_t kDay = 24ULL * 3600 * 10000000;
    // The times count units of 100 ns and are unsigned, so a moment within the first day is
    // clamped to 0; the subtraction would wrap round otherwise.
    auto walk = calendar->OccurrencesEndingFrom(fromUtc > kDay ? fromUtc - kDay : 0);
    platform::CalendarOccurrence occurrence;
    while (walk.Next(occurrence)) {
        // Stopping here counts on the walk going by start. `start` is local and `untilUtc` is not,
        // so the day's margin keeps a late zone from ending the walk too early.
        if (occurrence.start > untilUtc + kDay)
            break;
        // The exact test is made in UTC and includes both ends: an appointment that ends just at
        // `from` or starts just at `until` is taken.
        if (occurrence.endUtc >= fromUtc && occurrence.startUtc <= untilUtc)
            appointments.push_back(occurrence);
    }
    return appointments;
}

// The days are added at noon, where a change of the clocks by an hour cannot move the date. From
// 00:30 on a day of 25 hours, 24 hours more would be 23:30 of the same date; from noon it is 11:00
// of the next.
std::int64_t LocalDaysLater(std::int64_t from, int days) {
    SYSTEMTIME start = platform::LocalTimeFromMs(from);
    SYSTEMTIME noon = start;
    noon.wHour = 12;
    noon.wMinute = noon.wSecond = noon.wMilliseconds = 0;
    SYSTEMTIME day =
        platform::LocalTimeFromMs(platform::MsFromLocalTime(noon) + days * 24 * 3600 * 1000LL);
    day.wHour = start.wHour;
    day.wMinute = start.wMinute;
    day.wSecond = start.wSecond;
    day.wMilliseconds = start.wMilliseconds;
    // The time of day is put back on the date found. Where the clocks skip that time, the first
    // moment after it is taken.
    return platform::FirstMsAtOrAfterLocalTime(day);
}

// A mode without a file still takes its place, so the name of a mode is always at index mode - 1.
std::vector<std::string> ModeNames() {
    std::vector<std::string> names;
    for (int mode = 1; mode <= kModeCount; ++mode) {
        SettingsFile file;
        names.push_back(file.Load(ModeFilePath(mode)) ? platform::ToUtf8(file.Lookup(L"Mode Name"))
                                                      : std::string());
    }
    return names;
}

std::optional<PreviewStep> ReadSwitchStep(std::string_view text) {
    using namespace core::switchrecord;
    auto fields = ReadRecord(text);
    if (!fields)
        return std::nullopt;
    // A missing field reads as empty, the same as one that is there without a value.
    auto field = [&](std::wstring_view name) -> std::string {
        auto found = fields->find(platform::ToUtf8(name));
        return found == fields->end() ? std::string() : found->second;
    };
    PreviewStep step;
    std::string ms = field(kMs);
    auto [end, error] = std::from_chars(ms.data(), ms.data() + ms.size(), step.ms);
    step.cause = field(kCause);
    // Only the moment and the cause are required. The number must fill its field, so
    // "1700000000000x" is refused; every other field may be missing.
    if (ms.empty() || error != std::errc() || end != ms.data() + ms.size() || step.cause.empty())
        return std::nullopt;
    step.mode = NumberField(field(kMode), 0);
    step.current = NumberField(field(kCurrent), 0);
    step.holds = field(kHold) == "1";
    step.back = field(kBack);
    step.applies = field(kApplies) == "1";
    step.days = field(kDays);
    step.time = field(kClock);
    step.rule = field(kRule);
    // -1 stands for no appointment, because 0 may be a real busy state.
    step.busy = NumberField(field(kBusy), -1);
    step.categories = field(kCategories);
    step.summary = field(kSummary);
    std::string ran = field(kRan);
    // The result is not looked at: from_chars leaves `ran` at 0 when there is no number.
    std::from_chars(ran.data(), ran.data() + ran.size(), step.ran);
    return step;
}

// Other programs' debug output passes the first test as well; ReadSwitchStep then sorts it out by
// the required fields.
std::optional<PreviewStep> JournalSwitchStep(const platform::JournalLine& line) {
    if (line.operation != "OutputDebugStringW")
        return std::nullopt;
    auto text = platform::ReadJournalText(line.arguments);
    return text ? ReadSwitchStep(*text) : std::nullopt;
}

platform::Result<Preview> PreviewOnCopy(const std::filesystem::path& copy,
                                        const PreviewOptions& options) {
    // The selection holds for the whole process, so every registry, file, clock and schedule call
    // below works on the copy. It has to come first.
    platform::Device::Select(copy);
    platform::Device* device = platform::Device::Current();
    if (!device)
        return platform::Status::Error("cannot open the copy of the device: " +
                                       platform::Device::OpenError());
    // Must be set before the first run, or the programs a run starts would really start.
    if (!device->SetSetting("process.start", "record"))
        return platform::Status::Error("cannot keep the copy's programs from starting");
    // The copy goes at the end: what its runs write need not reach the disk.
    if (!device->SetSetting("storage.sync", "off"))
        return platform::Status::Error("cannot write the copy's settings");
    const std::wstring program = ProgramPath("MXBTools");
    std::optional<std::filesystem::path> installed =
        platform::HostPath(program, platform::LastLink::Program);
    std::error_code ec;
    if (!installed || !std::filesystem::is_regular_file(*installed, ec))
        return platform::Status::Error("the program is not installed on the device (" +
                                       platform::ToUtf8(program) +
                                       " is missing; mxbdevice install puts it there)");
    // The clock is set before the pending starts are looked at, since a start already due is made
    // at the device's present time.
    if (platform::Status set = platform::SetDeviceTime(options.from); !set)
        return set;

    auto runtime = RuntimeWindows::Make();
    if (!runtime)
        return platform::Status::Error("cannot switch the copy on: " + runtime.message());
    // The program becomes the watcher when none runs; on the copy one always seems to, so that
    // every run ends.
    HWND watcher = MakeToolWindow(
        L"MXBPreviewWatcher", switching::kWatcherTitle,
        [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; }, nullptr, false);
    if (!watcher)
        return platform::Status::Error("cannot make the watcher's stand-in on the copy");
    // Takes the window away on every way out of the function. Being declared after `runtime`, it
    // goes before the runtime's windows do.
    struct WatcherGoes {
        HWND window;
        ~WatcherGoes() { DestroyWindow(window); }
    } watcherGoes{watcher};

    Preview preview;
    preview.from = options.from;
    preview.until = options.until;
    preview.initialMode = CurrentModeNumber();
    int current = preview.initialMode;  // as the last run left it; nothing else writes the copy
    preview.modeNames = ModeNames();
    preview.appointments = AppointmentsBetween(options.from, options.until);
    // The state before the first run; from here on it is kept up to date from the journal and not
    // read again.
    PhoneSettings phone = ReadPhoneSettings();

    long long timeoutMs = device->SettingInt("preview.timeout_ms", kPreviewRunTimeoutMs);
    // A limit outside 1 to 3599999 ms is ignored: 0 or 3600000 gives the default of 30000.
    unsigned runTimeoutMs = timeoutMs > 0 && timeoutMs < 3600000 ? static_cast<unsigned>(timeoutMs)
                                                                 : kPreviewRunTimeoutMs;
    std::int64_t lastMoment = -1;
    int runsAtMoment = 0;
    for (;;) {
        // Asked anew on each turn, because a run usually registers the next start itself.
        std::vector<platform::StartRegistration> pending = platform::PendingStarts();
        if (pending.empty()) {
            preview.ending = "no start is registered: the program will not run by itself again";
            break;
        }
        // A start already due (the copy's clock stood later) is made at once, as the runtime does.
        std::int64_t moment = std::max(pending.front().ms, platform::DeviceNowMs());
        // A start exactly at the horizon is still made. Leaving here sets no `ending`, since a
        // later start remains registered.
        if (moment > options.until)
            break;
        // Counts the repeats of one moment: the first turn gives 0, so 20 turns are made and the
        // 21st ends the preview with an error.
        runsAtMoment = moment <= lastMoment ? runsAtMoment + 1 : 0;
        if (runsAtMoment >= kMostRunsAtOneMoment)
            return platform::Status::Error(
                "the program registers its next start at " + platform::FormatLocalMoment(moment) +
                " again each time it is started then: the preview cannot go on");
        lastMoment = moment;
        if (platform::Status set = platform::SetDeviceTime(moment); !set)
            return set;

        // Taken before the program starts, so that the reading below holds only the lines of this
        // turn.
        std::int64_t seq = platform::LastJournalSeq();
        std::vector<long> pids;
        // Several starts due at one moment are run one after another and told together as one
        // PreviewRun.
        for (const platform::StartRegistration& start : platform::TakeDueStarts(moment)) {
            auto pid = StartRegisteredProgram(start.application);
            if (!pid)
                return platform::Status::Error(pid.message());
            ++preview.started;
            pids.push_back(pid.value());
            // Waiting has to serve this process's windows at the same time, because a run may send
            // them messages and wait for the answer.
            if (!ServeWhileRunning(pid.value(), runTimeoutMs)) {
                kill(static_cast<pid_t>(pid.value()), SIGKILL);
                return platform::Status::Error(
                    platform::ToUtf8(start.application) + " AppRunAtTime, started on the copy at " +
                    platform::FormatLocalMoment(moment) + ", had not ended after " +
                    std::to_string(runTimeoutMs) + " ms and was stopped");
            }
        }

        PreviewRun run;
        run.ms = moment;
        run.before = current;
        // `before` is filled from `current` first; this line then moves `current` on for the next
        // run.
        run.after = current = CurrentModeNumber();
        // FollowJournalLine changes `phone` below, so the state before the run needs a copy of its
        // own.
        const PhoneSettings before = phone;
        std::vector<PhoneEffect> once;
        for (const platform::JournalLine& line : platform::ReadJournal(seq)) {
            // This process's own lines (the start, the runtime windows' receipts) are no run's.
            if (std::find(pids.begin(), pids.end(), line.pid) == pids.end())
                continue;
            if (auto step = JournalSwitchStep(line))
                run.steps.push_back(std::move(*step));
            else if (auto effect = FollowJournalLine(line, phone))
                once.push_back(std::move(*effect));
        }
        // Only the two ends of the run are compared: a volume that goes from 1 to 5 and back to 1
        // within it is no effect.
        run.effects = SettingChanges(before, phone);
        run.effects.insert(run.effects.end(), once.begin(), once.end());
        // A run that took no step and left the mode alone is dropped with its effects, though
        // `started` has counted it. A change of mode without a step is kept.
        if (!run.steps.empty() || run.after != run.before)
            preview.runs.push_back(std::move(run));
        // Stopping gives an error, so the runs collected so far are not handed back.
        if (options.progress && !options.progress(moment))
            return platform::Status::Error("the preview was stopped");
    }
    return preview;
}

}  // namespace mxbdevice
