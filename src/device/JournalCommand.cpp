// journal [--since SEQ] [--follow]: the device's journal, oldest first.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <optional>

#include "device/Commands.h"
#include "device/OutputFormat.h"
#include "platform/storage/Journal.h"

namespace mxbdevice {

namespace {

volatile sig_atomic_t stopFollowing = 0;

void StopFollowing(int) {
    stopFollowing = 1;
}

// Prints the lines after seq in bounded steps, so a journal of 100,000 lines is never held
// whole, as records for scripts when there is a writer; gives the last sequence number printed.
std::int64_t PrintSince(std::int64_t seq, std::optional<RecordWriter>& records) {
    constexpr std::size_t kStep = 1000;
    for (;;) {
        auto lines = platform::ReadJournal(seq, kStep);
        for (const auto& line : lines) {
            if (records)
                records->Write({line.seq, line.time, line.pid, line.operation, line.arguments});
            else
                std::printf("%s\n", line.Format().c_str());
        }
        if (!lines.empty())
            seq = lines.back().seq;
        if (lines.size() < kStep)
            break;
    }
    std::fflush(stdout);
    return seq;
}

}  // namespace

int RunJournal(const Invocation& in) {
    std::optional<OutputFormat> format = ChosenFormat(in);
    if (!format)
        return kExitUsage;
    std::int64_t since = 0;
    if (auto text = in.Value("--since")) {
        auto number = ParseNumber(*text);
        if (!number || *number < 0)
            return UsageError(in, "--since wants a sequence number, not '" + *text + "'");
        since = *number;
    }
    if (!OpenDevice())
        return kExitFailed;
    std::optional<RecordWriter> records;
    if (*format != OutputFormat::kPeople)
        records.emplace(*format,
                        std::vector<std::string>{"seq", "time", "pid", "operation", "arguments"});
    since = PrintSince(since, records);
    if (!in.Has("--follow"))
        return kExitOk;

    struct sigaction action {};
    action.sa_handler = StopFollowing;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // Other processes append through the shared database; a short poll costs one small query.
    while (!stopFollowing && !DeviceRefused()) {
        usleep(100 * 1000);
        since = PrintSince(since, records);
    }
    return kExitOk;
}

}  // namespace mxbdevice
