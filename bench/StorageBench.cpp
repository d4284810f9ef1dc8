// The device's storage at the size of a program run: a typical run opens the device, writes
// about forty registry values in one batch and replaces two small files. Measured within a
// process and as whole processes (this program started again with --typical-run).
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "platform/files/Files.h"
#include "platform/registry/Registry.h"
#include "platform/storage/Database.h"
#include "platform/storage/Device.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// The registry side of applying a mode: each value opened, written and closed on its own.
void WriteFortyValues() {
    platform::WriteBatch batch;
    for (DWORD i = 0; i < 40; ++i) {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, L"\\ControlPanel\\BackLight", 0, 0, &key) !=
            ERROR_SUCCESS)
            continue;
        RegSetValueExW(key, L"BrightNess", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&i),
                       sizeof i);
        RegCloseKey(key);
    }
}

bool WriteTwoFiles() {
    return platform::WriteDeviceFile(L"\\My Documents\\bench-mode.txt", std::string(900, 'm')) &&
           platform::WriteDeviceFile(L"\\My Documents\\bench-phone.txt", std::string(200, 'p'));
}

int TypicalRun() {
    if (!platform::Device::Current())
        return 1;
    WriteFortyValues();
    return WriteTwoFiles() ? 0 : 1;
}

// One device for the whole benchmark run, in a temporary folder.
struct StorageDevice {
    StorageDevice() {
        std::string pattern = (fs::temp_directory_path() / "mxbbench-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        base = pattern;
        folder = base / "device";
        if (!platform::Device::Create(folder, {}, false))
            std::abort();
        setenv("MXB_DEVICE", folder.c_str(), 1);
        platform::Device::Select(folder);
    }
    ~StorageDevice() {
        platform::Device::Reset();
        std::error_code ec;
        fs::remove_all(base, ec);
    }
    fs::path base;
    fs::path folder;
};

StorageDevice& Bench() {
    static StorageDevice device;
    return device;
}

void BM_FortyRegistryWritesInABatch(benchmark::State& state) {
    Bench();
    for (auto _ : state)
        WriteFortyValues();
}
BENCHMARK(BM_FortyRegistryWritesInABatch)->Unit(benchmark::kMillisecond);

void BM_ReplaceASmallFile(benchmark::State& state) {
    Bench();
    for (auto _ : state)
        if (!platform::WriteDeviceFile(L"\\My Documents\\bench-mode.txt", std::string(900, 'm')))
            state.SkipWithError("the file cannot be written");
}
BENCHMARK(BM_ReplaceASmallFile)->Unit(benchmark::kMillisecond);

void BM_OpenTheDevice(benchmark::State& state) {
    Bench();
    for (auto _ : state) {
        platform::Device::Select(Bench().folder);
        benchmark::DoNotOptimize(platform::Device::Current());
    }
}
BENCHMARK(BM_OpenTheDevice)->Unit(benchmark::kMillisecond);

// A whole process doing a typical run: start, open, forty writes, two files, end.
void BM_TypicalRunAsAProcess(benchmark::State& state) {
    Bench();
    std::string self = fs::read_symlink("/proc/self/exe").string();
    char* argv[] = {self.data(), const_cast<char*>("--typical-run"), nullptr};
    for (auto _ : state) {
        pid_t pid = -1;
        if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, environ) != 0) {
            state.SkipWithError("cannot start the run");
            break;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the run failed");
            break;
        }
    }
}
BENCHMARK(BM_TypicalRunAsAProcess)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--typical-run") == 0)
        return TypicalRun();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
