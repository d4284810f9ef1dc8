// The whole `MXBTools SetMode 2` process on a standard device (every category of the Quiet
// mode on, no window involved, no watcher wanted) against an empty C++ program as the floor,
// both in the same run, rounds taken in turns so both see the same machine.
//
//   mxb_bench_setmode [ROUNDS]        times both; prints medians, the ratio and peak memory
//   mxb_bench_setmode prepare FOLDER  only makes such a device (for hyperfine, see run-all)
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchDevice.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Sample {
    double ms = -1;
    long peakKiB = 0;
};

Sample TimeRun(const fs::path& program, const std::vector<std::string>& args) {
    std::vector<std::string> words = {program.string()};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return {};
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {};
    return {
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count(),
        usage.ru_maxrss};
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "prepare") == 0) {
        BenchDevice device(argv[2]);
        std::printf("%s\n", device.folder.c_str());
        return 0;
    }
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    const fs::path bin = fs::canonical("/proc/self/exe").parent_path();
    BenchDevice device;
    std::vector<double> floor, setMode;
    long floorPeak = 0, setModePeak = 0;
    for (int round = 0; round < rounds + 5; ++round) {
        Sample empty = TimeRun(bin / "mxb_bench_empty", {});
        Sample run = TimeRun(bin / "MXBTools", {"SetMode", "2"});
        if (empty.ms < 0 || run.ms < 0) {
            std::fprintf(stderr, "a run failed\n");
            return 1;
        }
        if (round < 5)
            continue;  // the first runs warm the file cache
        floor.push_back(empty.ms);
        setMode.push_back(run.ms);
        floorPeak = std::max(floorPeak, empty.peakKiB);
        setModePeak = std::max(setModePeak, run.peakKiB);
    }
    double floorMedian = Median(floor);
    double setModeMedian = Median(setMode);
    std::printf("%d rounds\n", rounds);
    std::printf("empty C++ program    median %7.3f ms   peak %6.1f MiB\n", floorMedian,
                floorPeak / 1024.0);
    std::printf("MXBTools SetMode 2   median %7.3f ms   peak %6.1f MiB\n", setModeMedian,
                setModePeak / 1024.0);
    std::printf("ratio                %.2f (target at most 3)\n", setModeMedian / floorMedian);
    return 0;
}
