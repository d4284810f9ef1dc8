// preview: when and why the phone will switch modes in the coming days, worked out by the
// installed program itself on a copy of the device that is removed afterwards.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "device/Commands.h"
#include "device/History.h"
#include "device/Preview.h"
#include "device/PreviewFolder.h"
#include "device/PreviewReport.h"
#include "device/TextColumns.h"
#include "device/TimelineOptions.h"
#include "platform/storage/Device.h"
#include "platform/storage/DeviceCopy.h"
#include "platform/storage/DeviceTime.h"

namespace mxbdevice {

namespace {

namespace fs = std::filesystem;

// Set by the handler and never cleared. volatile sig_atomic_t is the kind of object a signal
// handler may write while ordinary code reads it.
volatile sig_atomic_t interrupted = 0;

// Storing the flag is all that is done in signal context. RunPreview acts on it at two points:
// after the copy is made, and through the value its progress callback returns.
void OnInterrupt(int) {
    interrupted = 1;
}

// The progress line on standard error while the preview runs: redrawn in place on a terminal,
// else a line now and then, so a log shows that it moves.
class Progress {
  public:
    Progress(std::int64_t from, std::int64_t until)
        : from_(from), until_(until), terminal_(isatty(STDERR_FILENO) != 0) {}
    // Wipes the redrawn line so that what is printed next starts on a clean one. A log keeps its
    // lines, since each ended with a newline.
    ~Progress() {
        if (terminal_ && shown_)
            std::fprintf(stderr, "\r\033[K");
    }
    void Show(std::int64_t at) {
        auto now = std::chrono::steady_clock::now();
        auto every = terminal_ ? std::chrono::milliseconds(100) : std::chrono::milliseconds(2000);
        // Until something has been shown the wait counts from began_, so a preview that is over
        // within 100 ms on a terminal, or 2 s elsewhere, prints no progress at all.
        if (shown_ ? now - last_ < every : now - began_ < every)
            return;
        last_ = now;
        shown_ = true;
        constexpr std::int64_t kDay = 24 * 3600 * 1000LL;
        // The current day rounds down and then counts from one: 30 hours in is 30 / 24 + 1, day 2.
        // The total rounds up, so a week of 167 hours, where the clocks went forward, still reads
        // as 7.
        std::fprintf(stderr, "%spreview: %s, day %lld of %lld%s", terminal_ ? "\r\033[K" : "",
                     PreviewTime(at).c_str(), static_cast<long long>((at - from_) / kDay + 1),
                     static_cast<long long>((until_ - from_ + kDay - 1) / kDay),
                     terminal_ ? "" : "\n");
        std::fflush(stderr);
    }

  private:
    std::int64_t from_, until_;
    bool terminal_;
    bool shown_ = false;
    std::chrono::steady_clock::time_point began_ = std::chrono::steady_clock::now(), last_;
};

}  // namespace

int RunPreview(const Invocation& in) {
    // The options are checked before a folder is made or a device is touched, so a wrong command
    // line leaves nothing behind.
    std::optional<OutputFormat> format = ChosenFormat(in);
    if (!format)
        return kExitUsage;
    std::optional<int> days = DaysOption(in, "--days", 7);
    std::optional<int> past = DaysOption(in, "--past", 0);
    if (!days || !past)
        return kExitUsage;
    std::optional<std::int64_t> from;
    if (auto text = in.Value("--from")) {
        from = MomentFromText(*text);
        if (!from)
            return UsageError(in, "'" + *text +
                                      "' is not a time of the form YYYY-MM-DDTHH:MM:SS (local) or "
                                      "YYYY-MM-DDTHH:MM:SSZ (UTC)");
    }
    std::optional<std::string> picture = in.Value("--picture");

    // Stopped by a person, the preview ends after the run under way and still removes its copy.
    struct InterruptsCaught {
        struct sigaction previousInt = {};
        struct sigaction previousTerm = {};
        InterruptsCaught() {
            struct sigaction stop = {};
            stop.sa_handler = OnInterrupt;
            // The actions in force before are kept, for the destructor to put back.
            sigaction(SIGINT, &stop, &previousInt);
            sigaction(SIGTERM, &stop, &previousTerm);
        }
        // interrupts is declared before temporary, and locals are destroyed in reverse order. The
        // copy is therefore removed while these handlers are still in place, and a second Ctrl-C
        // cannot end the process halfway through the removal.
        ~InterruptsCaught() {
            sigaction(SIGINT, &previousInt, nullptr);
            sigaction(SIGTERM, &previousTerm, nullptr);
        }
    } interrupts;

    fs::path device = platform::Device::ChosenFolder();
    if (!platform::Device::Exists(device))
        return Fail("there is no device at " + device.string() + " (mxbdevice init makes one)");
    // From here on every return runs its destructor, which removes the copy. Leaving by exit()
    // instead would skip that.
    PreviewFolder temporary;
    if (platform::Status made = temporary.Make(device); !made)
        return Fail(made.message());
    fs::path copy = temporary.Path() / "device";
    if (platform::Status copied = platform::CopyDevice(device, copy); !copied)
        return Fail("cannot copy the device: " + copied.message());
    // An interrupt during the copying only set the flag, so this is the first place it takes
    // effect.
    if (interrupted)
        return Fail("the preview was stopped");
    // The copy's clock is the device's: its offset came with the copy.
    platform::Device::Select(copy);
    if (!platform::Device::Current())
        return Fail("cannot open the copy of the device: " + platform::Device::OpenError());
    PreviewOptions options;
    // Without --from the preview starts at the device's own time, read only now, after Select, so
    // that it comes from the copy.
    options.from = from.value_or(platform::DeviceNowMs());
    options.until = LocalDaysLater(options.from, *days);
    // The copy's journal is still the device's own: the days before come from it.
    Preview history = HistoryFromJournal(LocalDaysLater(options.from, -*past), options.from);

    // A placeholder: the result is assigned in the inner block and must outlive it.
    platform::Result<Preview> preview = platform::Status::Error("");
    {
        // The block ends Progress, and with it the line on the terminal, before the table or an
        // error is written.
        Progress progress(options.from, options.until);
        options.progress = [&](std::int64_t at) {
            progress.Show(at);
            return interrupted == 0;
        };
        preview = PreviewOnCopy(copy, options);
    }
    if (!preview)
        return Fail(preview.message());

    // Only the table depends on the output's width; records go out whole.
    if (*format == OutputFormat::kPeople)
        std::fputs(PreviewTable(preview.value(), OutputWidth()).c_str(), stdout);
    else
        WritePreviewRecords(preview.value(), *format);
    std::fflush(stdout);
    if (picture) {
        std::string title = std::to_string(*days) + (*days == 1 ? " day" : " days") + " from " +
                            PreviewTime(options.from);
        std::string timeline = PreviewTimeline(preview.value(), title);
        // With --days 7 --past 2 the title becomes "2 days before and 7 days from ...", and the
        // moment the preview starts is marked as now. history is moved from here, so it must not
        // be used afterwards.
        if (*past) {
            title =
                std::to_string(*past) + (*past == 1 ? " day" : " days") + " before and " + title;
            timeline = PreviewTimeline(PastAndComing(std::move(history), preview.value()), title,
                                       options.from);
        }
        // The table is already out by now, so a picture that fails changes the exit status but not
        // the report.
        if (platform::Status drawn = DrawTimelinePicture(timeline, *picture); !drawn)
            return Fail(drawn.message());
    }
    return kExitOk;
}

}  // namespace mxbdevice
