// The whole `MXBTools SetMode 2` process on a standard device (every category of the Quiet
// mode on, no window involved, no watcher wanted) against an empty C++ program as the floor,
// both in the same run, rounds taken in turns so both see the same machine. A run with a word
// the program does not know (`MXBTools Hello`) shows what every run pays before and after its
// command: loading, the device, the first-run check, the watcher step.
//
//   mxb_bench_setmode [ROUNDS]        times both; prints the medians and the ratio
//   mxb_bench_setmode prepare FOLDER  only makes such a device (for hyperfine, see run-all)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "BenchDevice.h"
#include "BenchProcess.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "prepare") == 0) {
        BenchDevice device(argv[2]);
        std::printf("%s\n", device.folder.c_str());
        return 0;
    }
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    const fs::path bin = fs::canonical("/proc/self/exe").parent_path();
    BenchDevice device;
    std::vector<double> floor, start, setMode;
    for (int round = 0; round < rounds + 5; ++round) {
        double empty = TimeRun(bin / "mxb_bench_empty", {});
        double bare = TimeRun(bin / "MXBTools", {"Hello"});
        double run = TimeRun(bin / "MXBTools", {"SetMode", "2"});
        if (empty < 0 || bare < 0 || run < 0) {
            std::fprintf(stderr, "a run failed\n");
            return 1;
        }
        if (round < 5)
            continue;  // the first runs warm the file cache
        floor.push_back(empty);
        start.push_back(bare);
        setMode.push_back(run);
    }
    double floorMedian = Median(floor);
    double setModeMedian = Median(setMode);
    std::printf("%d rounds\n", rounds);
    std::printf("empty C++ program    median %7.3f ms\n", floorMedian);
    std::printf("MXBTools Hello       median %7.3f ms\n", Median(start));
    std::printf("MXBTools SetMode 2   median %7.3f ms\n", setModeMedian);
    std::printf("ratio                %.2f (target at most 3)\n", setModeMedian / floorMedian);
    return 0;
}
