// SettingsFile on a real mode file of the device (the Quiet first-run mode with its
// notification sections): load, lookup, update, save.
#include <benchmark/benchmark.h>

#include "BenchDevice.h"
#include "core/ModeFiles.h"
#include "core/SettingsFile.h"

using namespace core;

namespace {

// Made on the first call, not at static initialization when the benchmarks register, and destroyed
// at normal process exit. All benchmarks share this one device, so a file that one saves is what a
// later one loads.
BenchDevice& Device() {
    static BenchDevice device;
    return device;
}

void BM_Load(benchmark::State& state) {
    // Called before the path is taken and ahead of the loop: the device must exist by then, and
    // making it stays out of the timing. Each benchmark does this itself, so any of them can run
    // alone under a filter.
    Device();
    std::wstring path = ModeFilePath(2);
    for (auto _ : state) {
        // A new object each round, so no load starts from sections left by the round before; its
        // construction and release are timed too.
        SettingsFile mode;
        benchmark::DoNotOptimize(mode.Load(path));
        mode.Release();
    }
}
BENCHMARK(BM_Load);

// Every key an apply reads, once each, as ApplyMode does.
void BM_LookupEveryAppliedKey(benchmark::State& state) {
    Device();
    SettingsFile mode;
    mode.Load(ModeFilePath(2));
    const wchar_t* keys[] = {L"EnableVolume",
                             L"System Volume",
                             L"Phone Volume",
                             L"Speaker Volume",
                             L"EnableRing",
                             L"Ring Mode",
                             L"Ring Tone",
                             L"AutoPickUp",
                             L"NbRingPickUp",
                             L"Enablesound",
                             L"Sound",
                             L"EnableRadioBT",
                             L"BT State",
                             L"Headset State",
                             L"EnableBckLightBatt",
                             L"BacklightOnTap",
                             L"BatteryTimeoutUncheckedBatt",
                             L"BatteryTimeout",
                             L"Brightness",
                             L"EnableBckLightAC",
                             L"BacklightOnTapAC",
                             L"BatteryTimeoutUncheckedAC",
                             L"BatteryTimeoutAC",
                             L"ACBrightness",
                             L"EnablePower",
                             L"PowerBatt",
                             L"PowerAC",
                             L"EnableProgramRun",
                             L"ModeSound",
                             L"ScreenState",
                             L"PhoneNumber",
                             L"ProgramToRun",
                             L"Sim Code",
                             L"Radio State"};
    // One iteration is a pass over all 34 keys, so the time reported is for the whole pass.
    for (auto _ : state)
        for (const wchar_t* key : keys)
            benchmark::DoNotOptimize(mode.Lookup(key));
    // Counts single lookups for the items-per-second figure: 1,000 iterations make 34,000 items.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(std::size(keys)));
}
BENCHMARK(BM_LookupEveryAppliedKey);

void BM_Update(benchmark::State& state) {
    Device();
    SettingsFile mode;
    mode.Load(ModeFilePath(2));
    bool longer = false;
    for (auto _ : state) {
        // The flag flips before it is tested, so the first round writes the 14-character name, the
        // second the 5-character one, and so on. Each update therefore changes both the value and
        // its length. Nothing is saved here.
        mode.Update(L"Mode Name", (longer = !longer) ? L"Quiet evenings" : L"Quiet");
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Update);

void BM_Save(benchmark::State& state) {
    Device();
    SettingsFile mode;
    mode.Load(ModeFilePath(2));
    // The content stays as loaded: no update comes between the saves.
    for (auto _ : state)
        if (!mode.Save())
            state.SkipWithError("the mode file cannot be written");
}
BENCHMARK(BM_Save)->Unit(benchmark::kMicrosecond);

// What "SetMode" does to the global settings file: load, two updates, save, release.
void BM_GlobalFileRoundTrip(benchmark::State& state) {
    Device();
    for (auto _ : state) {
        // Loaded anew each round, so from the second round on both updates set values the file
        // already holds.
        SettingsFile global;
        global.Load(GlobalSettingsPath());
        global.Update(L"DefaultMode", L"2");
        global.Update(L"SwitchOption", L"1");
        if (!global.Save())
            state.SkipWithError("the global settings file cannot be written");
        global.Release();
    }
}
BENCHMARK(BM_GlobalFileRoundTrip)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
