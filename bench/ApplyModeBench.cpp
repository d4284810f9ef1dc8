// ApplyMode in this process on a standard device, the Quiet mode with every category on (its
// radio is on already and it names no program, call or sound), and with its notifications as
// every caller applies them; and a whole switch (ApplyMode and ApplyNotifications) of a mode file
// with thousands of notification sections, the device's own kinds last.
#include <benchmark/benchmark.h>

#include <string>

#include "BenchDevice.h"
#include "Require.h"
#include "apply/ApplyMode.h"
#include "apply/CurrentMode.h"
#include "apply/NotificationsApply.h"
#include "core/ModeFiles.h"
#include "core/NotificationSections.h"
#include "core/SettingsFile.h"

using namespace core;
using namespace apply;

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

// Mode 6: the Quiet mode with as many sections as the argument before its own, for kinds the
// device does not have.
void BM_ApplyModeFileWithSections(benchmark::State& state) {
    Device();
    SettingsFile mode;
    mode.Load(ModeFilePath(2));
    std::wstring extra;
    for (int n = 0; n < state.range(0); ++n)
        extra += NotificationSectionText(L"Extra kind " + std::to_wstring(n), kNewSectionOptions,
                                         kNewSectionDuration, L"\\Windows\\Alarm1.wav");
    std::wstring& text = mode.Text();
    text.insert(text.find(L"\t<Notification"), extra);
    SettingsFile many;
    many.Load(ModeFilePath(6));
    many.Text() = text;
    if (!many.Save())
        Require(platform::Status::Error("cannot write mode 6"));
    std::wstring path = ModeFilePath(6);
    for (auto _ : state)
        ApplyModeFile(path);
}
BENCHMARK(BM_ApplyModeFileWithSections)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
