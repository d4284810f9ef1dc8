// The program's most frequent run: the whole `MXBTools AppRunAtTime` process, as the device
// starts it at a registered time, on a standard device with an empty calendar and with
// calendars of 500, 5,000 and 50,000 appointments over two years (one in 25 a recurring series,
// with categories and busy states: mxb_bench_calendar --write), against the floor of an empty
// C++ program; and the same calendar questions asked of a program a person would pick instead,
// Python's icalendar with recurring_ical_events (bench/calendar_search.py).
//
// Two kinds of rounds, each taken in turns so that all see the same machine:
// - warm: the runs with a calendar cache in place (the usual run: the cache is made by the first
//   run after the calendar changed), against the empty program;
// - cold: the first run after the calendar changed (no cache yet: parse, the run's questions and
//   the cache made), against the peer asking the same questions of the same file.
//
//   mxb_bench_scheduled_run [ROUNDS [COLD_ROUNDS]]    (defaults 100 and 3)
//
// Three cold rounds, not two: the median of two is their mean, which one slow round (a busy
// disk, another process's build) moves by half its excess.
//
// Prints medians, each figure beside its peer or floor and the ratio the goals name, peak
// memory (from /usr/bin/time, which counts the child alone: a spawned child's own count starts
// with its parent's pages), and whether the program and the peer found the same answers.
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchDevice.h"
#include "BenchProcess.h"
#include "Require.h"
#include "platform/clock/Clock.h"
#include "platform/schedule/Schedule.h"
#include "platform/storage/Database.h"
#include "platform/storage/Device.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kZone = "Europe/Berlin";
constexpr const char* kNow = "2025-12-15T10:07:05";  // inside the generated calendar's years
constexpr const char* kPython = "/usr/bin/python3";  // the system's, with Debian's packages
constexpr bool kQuiet = true;  // the runs' own output would come between the figures

struct Series {
    explicit Series(std::string label) : name(std::move(label)) {}
    std::string name;
    std::vector<double> ms;

    void Add(double sample) { ms.push_back(sample); }
    double Median() const { return ::Median(ms); }
    void Print() const { std::printf("%-58s median %10.3f ms\n", name.c_str(), Median()); }
};

void SetClock(const fs::path& device) {
    platform::Device::Select(device);
    Require(platform::SetDeviceLocalTime(*platform::ParseLocalTime(kNow)));
}

std::string Registered(const fs::path& device) {
    platform::Device::Select(device);
    auto pending = platform::PendingStarts();
    return pending.empty() ? "none" : pending.front().TimeText();
}

bool Failed(double ms, const char* what) {
    if (ms >= 0)
        return false;
    std::fprintf(stderr, "%s failed\n", what);
    return true;
}

// A calendar of the benchmark's, and the devices that hold it.
struct Size {
    int appointments;
    const char* label;
    fs::path file;
    fs::path warm;  // its cache made by the first run and kept
    fs::path cold;  // its cache removed before every run
};

std::string Met(bool met) {
    return met ? "met" : "NOT met";
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
    const int coldRounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    setenv("TZ", kZone, 1);
    tzset();
    const fs::path bin = fs::canonical("/proc/self/exe").parent_path();
    const fs::path peer = fs::path(MXB_BENCH_SOURCE_DIR) / "calendar_search.py";

    char pattern[] = "/tmp/mxbbench-run-XXXXXX";
    const fs::path base = mkdtemp(pattern);
    std::vector<Size> sizes = {
        {500, "500", {}, {}, {}}, {5000, "5,000", {}, {}, {}}, {50000, "50,000", {}, {}, {}}};
    fs::path emptyDevice, unheldDevice;
    {
        BenchDevice empty(base / "empty");
        emptyDevice = empty.folder;
    }
    {
        BenchDevice unheld(base / "unheld");
        unheldDevice = unheld.folder;
    }
    for (Size& size : sizes) {
        size.file = base / ("calendar-" + std::to_string(size.appointments) + ".ics");
        if (Failed(TimeRun(bin / "mxb_bench_calendar",
                           {"--write", size.file.string(), std::to_string(size.appointments)}, {},
                           kQuiet),
                   "writing the calendar"))
            return 1;
        for (fs::path* device : {&size.warm, &size.cold}) {
            BenchDevice made(base / (std::to_string(size.appointments) +
                                     (device == &size.warm ? "-warm" : "-cold")));
            *device = made.folder;
            fs::copy_file(size.file, platform::Device::Current()->CalendarFile());
        }
    }

    // The device runtime, which starts scheduled runs on the phone, keeps the device's storage
    // open; so does this process, for all devices but one. On that one no process holds it, so
    // every run first rebuilds SQLite's index of the write-ahead log from the log itself.
    std::vector<platform::Result<std::unique_ptr<platform::Database>>> held;
    held.push_back(platform::Database::Open(emptyDevice / "device.db"));
    for (const Size& size : sizes) {
        held.push_back(platform::Database::Open(size.warm / "device.db"));
        held.push_back(platform::Database::Open(size.cold / "device.db"));
    }
    for (const auto& storage : held)
        if (!storage) {
            std::fprintf(stderr, "cannot open the devices' storage\n");
            return 1;
        }

    const fs::path program = bin / "MXBTools";
    auto run = [&](const fs::path& device) {
        SetClock(device);
        platform::Device::Reset();  // this process lets go of a device no process holds
        return TimeRun(program, {"AppRunAtTime"}, device, kQuiet);
    };

    Series floor("empty C++ program");
    Series emptyRun("MXBTools AppRunAtTime, empty calendar");
    Series unheldRun("the same, device held open by no process");
    std::vector<Series> warm;
    for (const Size& size : sizes)
        warm.emplace_back(std::string("the same, ") + size.label + " appointments, cache in place");
    for (int round = 0; round < rounds + 5; ++round) {
        std::vector<double> samples = {TimeRun(bin / "mxb_bench_empty", {}, {}, kQuiet),
                                       run(emptyDevice), run(unheldDevice)};
        for (const Size& size : sizes)
            samples.push_back(run(size.warm));
        for (double sample : samples)
            if (Failed(sample, "a warm run"))
                return 1;
        if (round < 5)
            continue;  // the first runs make the caches and warm the file cache
        floor.Add(samples[0]);
        emptyRun.Add(samples[1]);
        unheldRun.Add(samples[2]);
        for (std::size_t i = 0; i < sizes.size(); ++i)
            warm[i].Add(samples[3 + i]);
    }

    std::vector<Series> cold, peers;
    for (const Size& size : sizes) {
        cold.emplace_back(std::string("MXBTools AppRunAtTime, ") + size.label +
                          " appointments, no cache yet");
        peers.emplace_back(std::string("Python icalendar + recurring_ical_events, ") + size.label);
    }
    for (int round = 0; round < coldRounds; ++round) {
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            std::error_code ec;
            fs::remove(sizes[i].cold / "calendar.cache", ec);
            double ours = run(sizes[i].cold);
            double theirs =
                TimeRun(kPython, {peer.string(), sizes[i].file.string(), kNow}, {}, kQuiet);
            if (Failed(ours, "a cold run") ||
                Failed(theirs,
                       "the Python search (python3-icalendar, python3-recurring-ical-events)"))
                return 1;
            cold[i].Add(ours);
            peers[i].Add(theirs);
        }
    }

    std::printf("%d warm rounds, %d cold ones; TZ %s, device clock %s\n", rounds, coldRounds, kZone,
                kNow);
    floor.Print();
    emptyRun.Print();
    unheldRun.Print();
    for (const Series& series : warm)
        series.Print();
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        cold[i].Print();
        peers[i].Print();
    }
    const double emptyRatio = emptyRun.Median() / floor.Median();
    std::printf("empty calendar against the floor          %.2f times (goal at most 4: %s)\n",
                emptyRatio, Met(emptyRatio <= 4).c_str());
    const double warmSpread = warm.back().Median() / warm.front().Median();
    std::printf("warm, 50,000 against 500                  %.2f times (goal at most 2: %s)\n",
                warmSpread, Met(warmSpread <= 2).c_str());
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const double faster = peers[i].Median() / cold[i].Median();
        std::printf("cold, the peer against the run, %-10s %.1f times as long%s\n", sizes[i].label,
                    faster,
                    sizes[i].appointments >= 5000
                        ? (" (goal at least 40: " + Met(faster >= 40) + ")").c_str()
                        : "");
    }
    const double growth = cold[2].Median() / cold[1].Median();
    std::printf("cold, 50,000 against 5,000                %.1f times (goal at most 10: %s)\n",
                growth, Met(growth <= 10).c_str());

    const std::string runCommand = program.string() + " AppRunAtTime";
    auto peerCommand = [&](const Size& size) {
        return std::string(kPython) + " " + peer.string() + " " + size.file.string() + " " + kNow;
    };
    SetClock(sizes[1].warm);
    std::printf("peak memory, floor and empty calendar     %.1f MiB, %.1f MiB\n",
                PeakMiB((bin / "mxb_bench_empty").string(), {}), PeakMiB(runCommand, emptyDevice));
    std::printf("peak memory, 5,000 warm                   %.1f MiB (goal under 64)\n",
                PeakMiB(runCommand, sizes[1].warm));
    std::error_code ec;
    fs::remove(sizes[2].cold / "calendar.cache", ec);
    SetClock(sizes[2].cold);
    const double coldPeak = PeakMiB(runCommand, sizes[2].cold);
    std::printf(
        "peak memory, 50,000 cold                  %.1f MiB, the peer %.1f MiB (goal at "
        "most 100: %s)\n",
        coldPeak, PeakMiB(peerCommand(sizes[2]), {}), Met(coldPeak <= 100).c_str());
    std::printf("registered next                           %s (empty calendar), %s (5,000)\n",
                Registered(emptyDevice).c_str(), Registered(sizes[1].warm).c_str());
    for (const Size& size : {sizes[0], sizes[1]}) {
        std::string ours = CommandOutput((bin / "mxb_bench_calendar").string() + " --search " +
                                         size.file.string() + " " + kNow);
        std::string theirs = CommandOutput(peerCommand(size));
        std::printf("the same answers as the peer, %-10s  %s\n%s", size.label,
                    ours == theirs && !ours.empty() ? "yes" : "NO", ours.c_str());
        if (ours != theirs)
            std::printf("the peer found:\n%s", theirs.c_str());
    }
    fs::remove_all(base, ec);
    return 0;
}
