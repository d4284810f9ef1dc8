// ApplyMode in this process on a standard device, the Quiet mode with every category on (its
// radio is on already and it names no program, call or sound), and with its notifications as
// every caller applies them.
#include <benchmark/benchmark.h>

#include "BenchDevice.h"
#include "apply/ApplyMode.h"
#include "apply/NotificationsApply.h"
#include "core/ModeFiles.h"

namespace {

BenchDevice& Device() {
    static BenchDevice device;
    return device;
}

void BM_ApplyMode(benchmark::State& state) {
    Device();
    std::wstring path = ModeFilePath(2);
    for (auto _ : state)
        ApplyMode(path);
}
BENCHMARK(BM_ApplyMode)->Unit(benchmark::kMicrosecond);

void BM_ApplyNotifications(benchmark::State& state) {
    Device();
    std::wstring path = ModeFilePath(2);
    for (auto _ : state)
        ApplyNotifications(path);
}
BENCHMARK(BM_ApplyNotifications)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
