// The watcher's work for a change of the calendar: the CPU time the watching process spends
// after the device's calendar of 5,000 appointments (mxb_bench_calendar --write) is replaced, as
// an import replaces it, until it is idle again (it reads the new calendar and registers the next
// switch), against the CPU time of a whole scheduled run that reads the same calendar cold (no
// cache yet), in the same run, rounds taken in turns.
//
//   mxb_bench_watcher [ROUNDS]    (default 5)
//
// Prints the medians and the ratio; the goal is at most one cold read a change.
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "BenchDevice.h"
#include "BenchProcess.h"
#include "Require.h"
#include "core/GlobalSettings.h"
#include "core/WindowTitles.h"
#include "platform/clock/Clock.h"
#include "platform/storage/Device.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kNow = "2025-12-15T10:07:05";  // inside the generated calendar's years

// Nanoseconds a process has run on a CPU so far; -1 when it is gone.
double CpuNanoseconds(pid_t pid) {
    std::ifstream schedstat("/proc/" + std::to_string(pid) + "/schedstat");
    double ns = -1;
    return schedstat >> ns ? ns : -1;
}

// The calendar file put in place anew, as an import renames it over the old one.
bool ReplaceCalendar(const fs::path& calendar, const fs::path& device) {
    const fs::path target = device / "calendar.ics";
    const fs::path fresh = device / "calendar.ics.new";
    std::error_code error;
    fs::copy_file(calendar, fresh, fs::copy_options::overwrite_existing, error);
    if (!error)
        fs::rename(fresh, target, error);
    return !error;
}

// Milliseconds of CPU the watcher spends from now until it has been idle for a while after
// working; -1 when it does not start working within ten seconds.
double CpuUntilIdle(pid_t watcher, double before) {
    using namespace std::chrono_literals;
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    double last = before;
    int quiet = 0;
    bool worked = false;
    while (std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(20ms);
        double now = CpuNanoseconds(watcher);
        if (now < 0)
            return -1;
        if (now > last + 1e6) {  // more than a millisecond since the last look
            worked = true;
            quiet = 0;
        } else if (worked && ++quiet >= 5) {
            return (now - before) / 1e6;
        }
        last = now;
    }
    return -1;
}

// Milliseconds of CPU a whole run of the program takes (user and system), -1 when it failed.
double RunCpu(const fs::path& program, const std::vector<std::string>& args,
              const fs::path& device) {
    pid_t pid = SpawnProgram(program, args, device, true);
    if (!pid)
        return -1;
    int status = 0;
    struct rusage usage {};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    const fs::path bin = fs::canonical("/proc/self/exe").parent_path();
    const fs::path program = bin / "MXBTools";

    BenchDevice cold;
    BenchDevice watched;
    const fs::path calendar = watched.folder / "bench-calendar.ics";
    if (TimeRun(bin / "mxb_bench_calendar", {"--write", calendar.string()}, {}, true) < 0) {
        std::fprintf(stderr, "mxb_bench_watcher: the calendar could not be written\n");
        return 1;
    }
    for (const fs::path& device : {cold.folder, watched.folder}) {
        platform::Device::Select(device);
        Require(platform::SetDeviceLocalTime(*platform::ParseLocalTime(kNow)));
    }
    platform::Device::Select(watched.folder);
    if (!core::WriteGlobalValues({{core::kWatchCalendarKey, std::wstring(core::kOptionOn)}})) {
        std::fprintf(stderr, "mxb_bench_watcher: cannot ask for the calendar watch\n");
        return 1;
    }
    // A run that finds the calendar watch wanted stays as the watcher.
    const pid_t watcher = SpawnProgram(program, {"Hello"}, watched.folder, true);
    for (int look = 0; look < 500 && !core::FindWindowByTitle(L"MXBWnd"); ++look)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (!watcher || !core::FindWindowByTitle(L"MXBWnd")) {
        std::fprintf(stderr, "mxb_bench_watcher: the watcher did not come up\n");
        if (watcher)
            kill(watcher, SIGTERM);
        return 1;
    }

    std::vector<double> change, coldRun;
    for (int round = 0; round < rounds + 1; ++round) {
        const double before = CpuNanoseconds(watcher);
        if (!ReplaceCalendar(calendar, watched.folder)) {
            std::fprintf(stderr, "mxb_bench_watcher: the calendar could not be replaced\n");
            break;
        }
        const double spent = CpuUntilIdle(watcher, before);
        std::error_code ignored;
        fs::remove(cold.folder / "calendar.cache", ignored);
        ReplaceCalendar(calendar, cold.folder);
        platform::Device::Select(cold.folder);
        Require(platform::SetDeviceLocalTime(*platform::ParseLocalTime(kNow)));
        const double run = RunCpu(program, {"AppRunAtTime"}, cold.folder);
        if (spent < 0 || run < 0) {
            std::fprintf(stderr, "mxb_bench_watcher: %s\n",
                         spent < 0 ? "the watcher did not answer the change" : "a cold run failed");
            break;
        }
        if (round == 0)
            continue;  // the first change loads the calendar module into the watcher
        change.push_back(spent);
        coldRun.push_back(run);
    }
    kill(watcher, SIGTERM);
    waitpid(watcher, nullptr, 0);
    if (change.empty())
        return 1;
    const double c = Median(change), r = Median(coldRun);
    std::printf("rounds                                        %zu\n", change.size());
    std::printf("watcher, CPU per calendar change, 5,000       %.1f ms (median)\n", c);
    std::printf("MXBTools AppRunAtTime, cold, CPU of the run   %.1f ms (median)\n", r);
    std::printf("ratio                                         %.2f (goal at most 1: %s)\n", c / r,
                c <= r ? "met" : "NOT met");
    return 0;
}
