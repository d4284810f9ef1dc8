// A standard device for a benchmark run, in a temporary folder, selected for this process and
// (through MXB_DEVICE) for the programs it starts; with the program's first-run files and no
// watcher wanted, so every run of the program ends.
#pragma once

#include <filesystem>

struct BenchDevice {
    // folder: where to make the device; empty: a new temporary folder, removed at the end.
    explicit BenchDevice(std::filesystem::path folder = {});
    ~BenchDevice();
    BenchDevice(const BenchDevice&) = delete;
    BenchDevice& operator=(const BenchDevice&) = delete;

    std::filesystem::path folder;

  private:
    std::filesystem::path temporary_;
};
