// The program's most frequent run: the whole `MXBTools AppRunAtTime` process, as the device
// starts it at a registered time, on a standard device with an empty calendar and on one with
// a calendar of real size (5,000 appointments over two years, 200 of them recurring series,
// with categories and busy states: mxb_bench_calendar --write), against the floor of an empty
// C++ program; and the same boundary search done by a program a person would pick instead,
// Python's icalendar with recurring_ical_events (bench/calendar_search.py). All in the same
// run, rounds taken in turns so all see the same machine.
//
//   mxb_bench_scheduled_run [ROUNDS [PEER_ROUNDS]]    (defaults 100 and 3)
//
// Prints medians, peak memory (from /usr/bin/time, which counts the child alone: a spawned
// child's own count starts with its parent's pages), the ratios against the targets, and
// whether the program and the peer found the same boundaries.
#include <stdlib.h>

#include <algorithm>
#include <array>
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
    explicit Series(const char* label) : name(label) {}
    const char* name;
    std::vector<double> ms;

    void Add(double sample) { ms.push_back(sample); }
    double Median() const { return ::Median(ms); }
    void Print() const { std::printf("%-52s median %9.3f ms\n", name, Median()); }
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

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
    const int peerRounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    setenv("TZ", kZone, 1);
    tzset();
    const fs::path bin = fs::canonical("/proc/self/exe").parent_path();
    const fs::path peer = fs::path(MXB_BENCH_SOURCE_DIR) / "calendar_search.py";

    char pattern[] = "/tmp/mxbbench-run-XXXXXX";
    const fs::path base = mkdtemp(pattern);
    const fs::path calendarFile = base / "calendar.ics";
    if (Failed(TimeRun(bin / "mxb_bench_calendar", {"--write", calendarFile.string()}, {}, kQuiet),
               "writing the calendar"))
        return 1;
    fs::path emptyDevice, largeDevice, coldDevice;
    {
        BenchDevice empty(base / "empty");
        emptyDevice = empty.folder;
    }
    {
        BenchDevice cold(base / "cold");
        coldDevice = cold.folder;
    }
    {
        BenchDevice large(base / "large");
        largeDevice = large.folder;
        fs::copy_file(calendarFile, platform::Device::Current()->CalendarFile());
    }

    // The device runtime, which starts scheduled runs on the phone, keeps the device's storage
    // open; so does this process, for two of the devices. On the third no process holds it, so
    // every run first rebuilds SQLite's index of the write-ahead log from the log itself.
    auto emptyStorage = platform::Database::Open(emptyDevice / "device.db");
    auto largeStorage = platform::Database::Open(largeDevice / "device.db");
    if (!emptyStorage || !largeStorage) {
        std::fprintf(stderr, "cannot open the devices' storage\n");
        return 1;
    }

    Series floor("empty C++ program");
    Series emptyRun("MXBTools AppRunAtTime, empty calendar");
    Series largeRun("MXBTools AppRunAtTime, 5,000 appointments");
    Series coldRun("the same, empty calendar, device not held open");
    Series search("Python icalendar + recurring_ical_events, search");
    const fs::path program = bin / "MXBTools";
    for (int round = 0; round < rounds + 5; ++round) {
        // Every run starts at the same device time, as the device would start it.
        SetClock(emptyDevice);
        SetClock(largeDevice);
        SetClock(coldDevice);
        platform::Device::Reset();  // this process lets go of the cold device again
        double a = TimeRun(bin / "mxb_bench_empty", {}, {}, kQuiet);
        double b = TimeRun(program, {"AppRunAtTime"}, emptyDevice, kQuiet);
        double c = TimeRun(program, {"AppRunAtTime"}, largeDevice, kQuiet);
        double d = TimeRun(program, {"AppRunAtTime"}, coldDevice, kQuiet);
        if (Failed(a, "the empty program") || Failed(b, "the run") || Failed(c, "the run") ||
            Failed(d, "the run"))
            return 1;
        if (round < 5)
            continue;  // the first runs warm the file cache
        floor.Add(a);
        emptyRun.Add(b);
        largeRun.Add(c);
        coldRun.Add(d);
    }
    for (int round = 0; round < peerRounds; ++round) {
        double s = TimeRun(kPython, {peer.string(), calendarFile.string(), kNow}, {}, kQuiet);
        if (Failed(s, "the Python search (python3-icalendar, python3-recurring-ical-events)"))
            return 1;
        search.Add(s);
    }

    std::printf("%d rounds, %d of the peer; TZ %s, device clock %s\n", rounds, peerRounds, kZone,
                kNow);
    floor.Print();
    emptyRun.Print();
    largeRun.Print();
    coldRun.Print();
    search.Print();
    std::printf("empty calendar against the floor      %.2f times (target at most 4)\n",
                emptyRun.Median() / floor.Median());
    std::printf("the peer's search against the run     %.1f times as long (target above 1)\n",
                search.Median() / largeRun.Median());
    const std::string run = program.string() + " AppRunAtTime";
    const std::string peerRun =
        std::string(kPython) + " " + peer.string() + " " + calendarFile.string() + " " + kNow;
    SetClock(largeDevice);
    std::printf(
        "peak memory                           %.1f MiB floor, %.1f MiB empty calendar, "
        "%.1f MiB 5,000 appointments (target under 64), %.1f MiB the peer\n",
        PeakMiB((bin / "mxb_bench_empty").string(), {}), PeakMiB(run, emptyDevice),
        PeakMiB(run, largeDevice), PeakMiB(peerRun, {}));
    std::printf("registered next                       %s (empty calendar), %s (5,000)\n",
                Registered(emptyDevice).c_str(), Registered(largeDevice).c_str());
    std::string ours = CommandOutput((bin / "mxb_bench_calendar").string() + " --search " +
                                     calendarFile.string() + " " + kNow);
    std::string theirs = CommandOutput(std::string(kPython) + " " + peer.string() + " " +
                                       calendarFile.string() + " " + kNow);
    std::printf("the same boundaries                   %s\n%s",
                ours == theirs && !ours.empty() ? "yes" : "NO", ours.c_str());
    if (ours != theirs)
        std::printf("the peer found:\n%s", theirs.c_str());
    std::error_code ec;
    fs::remove_all(base, ec);
    return 0;
}
