// Expanding a folder of 5,000 files (or as many as asked) in the picker: the tools window, its
// manage dialog and the picker opened from "...", as a person opens them; then, round after round,
// the folder is expanded (read and shown) and collapsed (forgotten) through automation, which
// answers once the expansion is done. Meanwhile a second process sends message after message to a
// window of a third one: the device's other processes are answered all the while, as fast as when
// the picker is idle (the probe runs once during the rounds and once without them).
//
//   mxb_bench_picker [ROUNDS [FILES]]
//   mxb_bench_picker probe TITLE MILLISECONDS   (the second process: its round trips)
//
// Runs on a device of its own in a temporary folder; prints the medians.
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "BenchDevice.h"
#include "BenchProcess.h"
#include "platform/base/Text.h"
#include "platform/files/ProgramLinks.h"
#include "platform/windows/Windows.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kDefaultFiles = 5000;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

std::vector<HWND> Listed(const std::wstring& title) {
    std::vector<HWND> found;
    for (const platform::WindowInfo& window : platform::ListWindows())
        if (!window.parent && window.title == title && window.visible)
            found.push_back(window.handle);
    return found;
}

// Waits until count windows of that title are listed; the topmost, or null after 20 s.
HWND WaitForWindows(const std::wstring& title, std::size_t count) {
    const Clock::time_point until = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < until) {
        std::vector<HWND> found = Listed(title);
        if (found.size() == count)
            return found.front();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return nullptr;
}

bool Automate(HWND window, const std::string& request, std::string* answer = nullptr) {
    platform::Result<std::string> result = platform::RequestAutomation(window, request);
    if (!result) {
        std::fprintf(stderr, "%s: %s\n", request.c_str(), result.message().c_str());
        return false;
    }
    if (answer)
        *answer = result.value();
    return true;
}

// The second process: WM_NULL to the window, again and again, for the given time; prints the
// number of round trips, their median, the 99th percentile and the longest.
int Probe(const std::string& title, int milliseconds) {
    HWND window = FindWindowW(nullptr, platform::FromUtf8(title).c_str());
    if (!window)
        return 1;
    const Clock::time_point until = Clock::now() + std::chrono::milliseconds(milliseconds);
    std::vector<double> trips;
    while (Clock::now() < until) {
        const Clock::time_point start = Clock::now();
        SendMessageW(window, WM_NULL, 0, 0);
        trips.push_back(Ms(Clock::now() - start));
    }
    std::sort(trips.begin(), trips.end());
    if (trips.empty())
        return 1;
    std::printf("%zu %.2f %.2f %.2f\n", trips.size(), trips[trips.size() / 2],
                trips[trips.size() * 99 / 100], trips.back());
    return 0;
}

struct ProbeFigures {
    long trips = 0;
    double median = -1, p99 = -1, longest = -1;
};

// Runs the probe in a second process for the given time, while work() runs here.
template <typename Work>
ProbeFigures Probed(const fs::path& bin, const fs::path& out, int milliseconds, Work work) {
    const std::string command = "'" + (bin / "mxb_bench_picker").string() +
                                "' probe MXBBenchPeer " + std::to_string(milliseconds) + " > '" +
                                out.string() + "'";
    std::thread probe([&] { (void)std::system(command.c_str()); });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    work();
    probe.join();
    ProbeFigures figures;
    std::ifstream(out) >> figures.trips >> figures.median >> figures.p99 >> figures.longest;
    return figures;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "probe") == 0)
        return Probe(argv[2], std::atoi(argv[3]));
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    const int files = argc > 2 ? std::max(1, std::atoi(argv[2])) : kDefaultFiles;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    BenchDevice device;
    setenv("XDG_RUNTIME_DIR", device.folder.parent_path().c_str(), 1);
    const fs::path big = device.folder / "root" / "Big";
    fs::create_directories(big);
    for (int i = 0; i < files; ++i)
        std::ofstream(big / ("Recording " + std::to_string(i) + ".wav")) << "RIFF";

    const fs::path bin = platform::HostBinaryFolder();
    const fs::path program = device.folder / "root" / "Program Files" / "MXBTools" / "MXBTools.exe";
    // The tools window and the third process's window, ended however the benchmark ends.
    struct Stopped {
        std::vector<pid_t> pids;
        ~Stopped() {
            for (pid_t pid : pids) {
                kill(pid, SIGTERM);
                waitpid(pid, nullptr, 0);
            }
        }
    } runs{{SpawnProgram(program, {"Tools"}),
            SpawnProgram(bin / "mxbdevice", {"window", "MXBBenchPeer"}, {}, true)}};
    HWND picker = nullptr;
    if (HWND window = WaitForWindows(L"MXBTools", 1); window && Automate(window, "click\nmanage"))
        if (HWND manage = WaitForWindows(L"MXBTools", 2);
            manage && Automate(manage, "click\nbrowse"))
            picker = WaitForWindows(L"MXBTools", 3);
    if (!picker || !WaitForWindows(L"MXBBenchPeer", 1) ||
        !Automate(picker, "tree\ntree\nexpand\n\\")) {
        std::fprintf(stderr, "the picker did not come up\n");
        return 1;
    }

    std::vector<double> expand, collapse;
    std::string answer;
    bool failed = false;
    const int probeMs = 300 + rounds * 40;
    const ProbeFigures busy = Probed(bin, device.folder / "busy.txt", probeMs, [&] {
        for (int i = 0; i < rounds && !failed; ++i) {
            Clock::time_point start = Clock::now();
            failed = !Automate(picker, "tree\ntree\nexpand\n\\Big", &answer);
            expand.push_back(Ms(Clock::now() - start));
            start = Clock::now();
            failed = failed || !Automate(picker, "tree\ntree\ncollapse\n\\Big");
            collapse.push_back(Ms(Clock::now() - start));
        }
    });
    const ProbeFigures calm = Probed(bin, device.folder / "calm.txt", probeMs, [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(probeMs - 100));
    });
    if (failed)
        return 1;

    // What of the expand figure is the request's own way there and back: a listing of the
    // picker's few items.
    std::vector<double> idle;
    for (int i = 0; i < rounds; ++i) {
        Clock::time_point start = Clock::now();
        if (!Automate(picker, "list"))
            return 1;
        idle.push_back(Ms(Clock::now() - start));
    }

    std::printf("rounds                                       %d\n", rounds);
    std::printf("expand a folder of %d files                  %.1f ms (median; %s)\n", files,
                Median(expand), answer.substr(0, answer.find('\n')).c_str());
    std::printf("collapse it                                  %.1f ms (median)\n",
                Median(collapse));
    std::printf("an automation round trip (a short listing)   %.2f ms (median)\n", Median(idle));
    for (const auto& [when, f] : {std::pair{"meanwhile", busy}, std::pair{"picker idle", calm}})
        std::printf(
            "another process's window, %-18s %ld round trips: median %.2f ms, 99%% %.2f "
            "ms, longest %.2f ms\n",
            when, f.trips, f.median, f.p99, f.longest);
    return 0;
}
