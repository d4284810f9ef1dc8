// The week ahead: `mxbdevice preview --days 7` on a standard device whose five modes all have
// switch times on weekdays and at the weekend, with an empty calendar and with the calendar of
// real size (5,000 appointments over two years, 200 of them recurring series: mxb_bench_calendar
// --write) and a calendar rule in every mode, so that busy appointments switch too.
//
//   mxb_bench_preview [ROUNDS]    (default 5; the large calendar runs a third of them, at least 1)
//
// Prints the median time of the whole preview, how many runs of the program it made, and the
// peak memory of the preview process (from /usr/bin/time).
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
    std::string runs;
    double peakMiB = -1;
};

Figures Measure(const fs::path& bin, const fs::path& device, int rounds) {
    std::vector<std::string> args{"preview", "--days", "7", "--from", kFrom};
    std::vector<double> ms;
    for (int i = 0; i < rounds; ++i) {
        double run = TimeRun(bin / "mxbdevice", args, device, true);
        if (run < 0)
            Require(platform::Status::Error("the preview failed"));
        ms.push_back(run);
    }
    std::string command = (bin / "mxbdevice").string();
    for (const std::string& a : args)
        command += " " + a;
    std::string out =
        CommandOutput("MXB_DEVICE=" + device.string() + " " + command + " 2>/dev/null");
    std::size_t in = out.rfind(" in ");
    std::size_t runs = out.find(" run", in + 4);
    return {Median(ms), in == std::string::npos ? "?" : out.substr(in + 4, runs - in - 4),
            PeakMiB(command, device)};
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

    Figures empty = Measure(bin, plain, rounds);
    std::printf(
        "7 days, switch times on every mode       median %8.1f ms, %s runs, peak %.1f MiB "
        "(target under 1 s)\n",
        empty.medianMs, empty.runs.c_str(), empty.peakMiB);
    Figures full = Measure(bin, large, std::max(1, rounds / 3));
    std::printf(
        "the same with 5,000 appointments, rules  median %8.1f ms, %s runs, peak %.1f MiB "
        "(target under 20 s, 100 MiB)\n",
        full.medianMs, full.runs.c_str(), full.peakMiB);
    std::error_code ec;
    fs::remove_all(base, ec);
    return 0;
}
