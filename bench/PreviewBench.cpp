// The week ahead: `mxbdevice preview --days 7` on a standard device whose five modes all have
// switch times on weekdays and at the weekend, with an empty calendar and with the calendar of
// real size (5,000 appointments over two years, 200 of them recurring series: mxb_bench_calendar
// --write) and a calendar rule in every mode, so that busy appointments switch too; then 60
// days of the large one. Each round times an empty C++ program's start (the median of 20) beside
// the previews, so every figure has the floor of the same minutes: a preview is a start of the
// program after another.
//
//   mxb_bench_preview [ROUNDS]    (default 5; the large calendar runs a third of them, at least
//                                 1, and its 60 days one)
//
// Prints the median time of the whole preview, how many runs of the program it made, what a run
// took on average (in floors) and the peak memory of the preview process (from /usr/bin/time).
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchDevice.h"
#include "BenchProcess.h"
#include "Require.h"
#include "core/ModeFiles.h"
#include "core/SettingsFile.h"
#include "platform/clock/Clock.h"
#include "platform/storage/Device.h"

using namespace core;

namespace {

namespace fs = std::filesystem;

constexpr const char* kZone = "Europe/Berlin";
constexpr const char* kNow = "2025-12-14T12:00:00";   // a Sunday inside the calendar's years
constexpr const char* kFrom = "2025-12-15T00:00:00";  // the Monday after

void SetModeValue(int mode, const wchar_t* key, const std::wstring& value) {
    SettingsFile file;
    if (!file.Load(ModeFilePath(mode)))
        Require(platform::Status::Error("cannot read mode " + std::to_string(mode)));
    file.Update(key, value);
    if (!file.Save())
        Require(platform::Status::Error("cannot write mode " + std::to_string(mode)));
}

// Each mode its own times: weekdays from 06:00 on, an hour and a quarter apart, and weekends.
void PrepareModes(bool rules) {
    for (int mode = 1; mode <= 5; ++mode) {
        std::wstring hour = std::to_wstring(5 + mode), weekend = std::to_wstring(8 + mode);
        SetModeValue(
            mode, L"Switch Time",
            L"12345:" + hour + L":" + std::to_wstring(mode * 10) + L"/67:" + weekend + L":30/");
        if (rules)
            SetModeValue(mode, L"Calendar Rule", L"1:2:/3:1:/");
    }
}

struct Figures {
    double medianMs = 0;
    int runs = 0;
    double peakMiB = -1;
};

std::vector<std::string> PreviewArguments(int days) {
    return {"preview", "--days", std::to_string(days), "--from", kFrom};
}

std::string PreviewCommand(const fs::path& bin, int days) {
    std::string command = (bin / "mxbdevice").string();
    for (const std::string& a : PreviewArguments(days))
        command += " " + a;
    return command;
}

// How many runs of the program a preview made, from its last line ("... in 321 runs of the
// program").
int RunsOf(const fs::path& bin, const fs::path& device, int days) {
    std::string out = CommandOutput("MXB_DEVICE=" + device.string() + " " +
                                    PreviewCommand(bin, days) + " 2>/dev/null");
    std::size_t in = out.rfind(" in ");
    return in == std::string::npos ? 0 : std::atoi(out.c_str() + in + 4);
}

double PreviewMs(const fs::path& bin, const fs::path& device, int days) {
    double ms = TimeRun(bin / "mxbdevice", PreviewArguments(days), device, true);
    if (ms < 0)
        Require(platform::Status::Error("the preview failed"));
    return ms;
}

// The start of an empty program now: the median of a few, as one start alone says little.
double FloorMs(const fs::path& bin) {
    std::vector<double> starts;
    for (int i = 0; i < 20; ++i)
        starts.push_back(TimeRun(bin / "mxb_bench_empty", {}));
    return Median(starts);
}

Figures Summary(const fs::path& bin, const fs::path& device, int days,
                const std::vector<double>& ms) {
    return {Median(ms), RunsOf(bin, device, days), PeakMiB(PreviewCommand(bin, days), device)};
}

void Print(const char* what, const Figures& figures, double floorMs, const char* target) {
    double perRun = figures.runs > 0 ? figures.medianMs / figures.runs : 0;
    std::printf(
        "%-40s median %8.1f ms, %d runs, %.2f ms a run (%.1f floors), peak %.1f MiB "
        "(target %s)\n",
        what, figures.medianMs, figures.runs, perRun, perRun / floorMs, figures.peakMiB, target);
}

fs::path MakeDevice(const fs::path& folder, const fs::path& bin, const fs::path& calendar) {
    BenchDevice device(folder);
    PrepareModes(!calendar.empty());
    if (!calendar.empty())
        fs::copy_file(calendar, platform::Device::Current()->CalendarFile());
    Require(platform::SetDeviceLocalTime(*platform::ParseLocalTime(kNow)));
    if (TimeRun(bin / "MXBTools", {"ReSchedule"}, device.folder, true) < 0)
        Require(platform::Status::Error("the program could not register its run"));
    return device.folder;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    setenv("TZ", kZone, 1);
    tzset();
    const fs::path bin = fs::canonical("/proc/self/exe").parent_path();
    char pattern[] = "/tmp/mxbbench-preview-XXXXXX";
    const fs::path base = mkdtemp(pattern);
    const fs::path calendar = base / "calendar.ics";
    if (TimeRun(bin / "mxb_bench_calendar", {"--write", calendar.string()}, {}, true) < 0)
        Require(platform::Status::Error("cannot write the calendar"));
    fs::path plain = MakeDevice(base / "plain", bin, {});
    fs::path large = MakeDevice(base / "large", bin, calendar);
    platform::Device::Reset();

    std::vector<double> floor, plainMs, largeMs;
    const int largeRounds = std::max(1, rounds / 3);
    for (int round = 0; round < rounds; ++round) {
        floor.push_back(FloorMs(bin));
        plainMs.push_back(PreviewMs(bin, plain, 7));
        if (round < largeRounds)
            largeMs.push_back(PreviewMs(bin, large, 7));
    }
    floor.push_back(FloorMs(bin));
    std::vector<double> longMs{PreviewMs(bin, large, 60)};
    floor.push_back(FloorMs(bin));
    const double floorMs = Median(floor);
    std::printf("empty C++ program's start, the floor    median %8.2f ms\n", floorMs);
    Print("7 days, switch times on every mode", Summary(bin, plain, 7, plainMs), floorMs,
          "under 1 s");
    Print("the same with 5,000 appointments, rules", Summary(bin, large, 7, largeMs), floorMs,
          "under 1 s");
    Print("60 days of the same", Summary(bin, large, 60, longMs), floorMs, "under 5 s");
    std::error_code ec;
    fs::remove_all(base, ec);
    return 0;
}
