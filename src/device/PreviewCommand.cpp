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
#include "device/Preview.h"
#include "device/PreviewFolder.h"
#include "device/PreviewReport.h"
#include "device/TextColumns.h"
#include "platform/clock/Clock.h"
#include "platform/storage/Device.h"
#include "platform/storage/DeviceCopy.h"

extern char** environ;

namespace mxbdevice {

namespace {

namespace fs = std::filesystem;

volatile sig_atomic_t interrupted = 0;

void OnInterrupt(int) {
    interrupted = 1;
}

// The progress line on standard error while the preview runs: redrawn in place on a terminal,
// else a line now and then, so a log shows that it moves.
class Progress {
  public:
    Progress(std::int64_t from, std::int64_t until)
        : from_(from), until_(until), terminal_(isatty(STDERR_FILENO) != 0) {}
    ~Progress() {
        if (terminal_ && shown_)
            std::fprintf(stderr, "\r\033[K");
    }
    void Show(std::int64_t at) {
        auto now = std::chrono::steady_clock::now();
        auto every = terminal_ ? std::chrono::milliseconds(100) : std::chrono::milliseconds(2000);
        if (shown_ ? now - last_ < every : now - began_ < every)
            return;
        last_ = now;
        shown_ = true;
        constexpr std::int64_t kDay = 24 * 3600 * 1000LL;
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

// The same wall-clock time a number of local days later, whatever changes of the clocks lie
// between: a week from Saturday noon ends on Saturday noon.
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
    return platform::FirstMsAtOrAfterLocalTime(day);
}

fs::path TimelineProgram() {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path("mxbtimeline") : self.parent_path() / "mxbtimeline";
}

// Hands the timeline to mxbtimeline, which draws it.
platform::Status DrawPicture(const std::string& timeline, const fs::path& picture) {
    fs::path program = TimelineProgram();
    if (access(program.c_str(), X_OK) != 0)
        return platform::Status::Error("cannot draw the picture: " + program.string() +
                                       " is missing (it is built beside mxbdevice)");
    int input[2];
    if (pipe2(input, O_CLOEXEC) != 0)
        return platform::Status::Error("cannot draw the picture: no pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    std::string out = fs::absolute(picture).string();
    std::string name = program.string();
    char* argv[] = {name.data(), const_cast<char*>("--out"), out.data(), nullptr};
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(input[0]);
    if (spawned != 0) {
        close(input[1]);
        return platform::Status::Error("cannot start " + name + ": " +
                                       std::generic_category().message(spawned));
    }
    // A tool that dies early must not take this one with it through SIGPIPE.
    struct sigaction ignore = {};
    struct sigaction previous = {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &previous);
    for (std::size_t done = 0; done < timeline.size();) {
        ssize_t n = write(input[1], timeline.data() + done, timeline.size() - done);
        if (n <= 0 && errno != EINTR)
            break;
        if (n > 0)
            done += static_cast<std::size_t>(n);
    }
    close(input[1]);
    sigaction(SIGPIPE, &previous, nullptr);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return platform::Status::Error("the picture was not drawn (" + name + " failed)");
    return {};
}

}  // namespace

int RunPreview(const Invocation& in) {
    std::optional<OutputFormat> format = ChosenFormat(in);
    if (!format)
        return kExitUsage;
    int days = 7;
    if (auto text = in.Value("--days")) {
        char* end = nullptr;
        long value = std::strtol(text->c_str(), &end, 10);
        if (text->empty() || *end != '\0' || value < 1)
            return UsageError(
                in, "--days needs a number of days from 1 to " + std::to_string(kPreviewMaxDays));
        if (value > kPreviewMaxDays)
            return UsageError(in, "a preview looks at most " + std::to_string(kPreviewMaxDays) +
                                      " days ahead, not " + *text);
        days = static_cast<int>(value);
    }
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
            sigaction(SIGINT, &stop, &previousInt);
            sigaction(SIGTERM, &stop, &previousTerm);
        }
        ~InterruptsCaught() {
            sigaction(SIGINT, &previousInt, nullptr);
            sigaction(SIGTERM, &previousTerm, nullptr);
        }
    } interrupts;

    fs::path device = platform::Device::ChosenFolder();
    if (!platform::Device::Exists(device))
        return Fail("there is no device at " + device.string() + " (mxbdevice init makes one)");
    PreviewFolder temporary;
    if (platform::Status made = temporary.Make(); !made)
        return Fail(made.message());
    fs::path copy = temporary.Path() / "device";
    if (platform::Status copied = platform::CopyDevice(device, copy); !copied)
        return Fail("cannot copy the device: " + copied.message());
    if (interrupted)
        return Fail("the preview was stopped");
    // The copy's clock is the device's: its offset came with the copy.
    platform::Device::Select(copy);
    if (!platform::Device::Current())
        return Fail("cannot open the copy of the device: " + platform::Device::OpenError());
    PreviewOptions options;
    options.from = from.value_or(platform::DeviceNowMs());
    options.until = LocalDaysLater(options.from, days);

    platform::Result<Preview> preview = platform::Status::Error("");
    {
        Progress progress(options.from, options.until);
        options.progress = [&](std::int64_t at) {
            progress.Show(at);
            return interrupted == 0;
        };
        preview = PreviewOnCopy(copy, options);
    }
    if (!preview)
        return Fail(preview.message());

    if (*format == OutputFormat::kPeople)
        std::fputs(PreviewTable(preview.value(), OutputWidth()).c_str(), stdout);
    else
        WritePreviewRecords(preview.value(), *format);
    std::fflush(stdout);
    if (picture) {
        std::string title = std::to_string(days) + (days == 1 ? " day" : " days") + " from " +
                            PreviewTime(options.from);
        if (platform::Status drawn = DrawPicture(PreviewTimeline(preview.value(), title), *picture);
            !drawn)
            return Fail(drawn.message());
    }
    return kExitOk;
}

}  // namespace mxbdevice
