/*
 * Makes a device folder, selects it here and for child processes, then writes its first-run files
 * and switches both watchers off, and at the end deselects it.
 */
#include "BenchDevice.h"

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "Require.h"
#include "core/FirstRun.h"
#include "core/GlobalSettings.h"
#include "platform/storage/Device.h"

using namespace core;

namespace fs = std::filesystem;

BenchDevice::BenchDevice(fs::path where) {
    if (where.empty()) {
        std::string pattern = (fs::temp_directory_path() / "mxbbench-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        temporary_ = pattern;
        where = temporary_ / "device";
    }
    // An absolute path still names this folder for a child that runs in another working directory.
    folder = fs::absolute(where);
    Require(platform::Device::Create(folder, {}, false));
    setenv("MXB_DEVICE", folder.c_str(), 1);
    platform::Device::Select(folder);
    EnsureFirstRunFiles();
    if (!WriteGlobalValues({{kWatchCalendarKey, std::wstring(kOptionOff)},
                            {kWatchPhoneKey, std::wstring(kOptionOff)}}))
        Require(platform::Status::Error("cannot write the global settings file"));
}

BenchDevice::~BenchDevice() {
    platform::Device::Reset();
    // Empty when the caller named the folder, which then stays.
    if (!temporary_.empty()) {
        std::error_code ec;
        fs::remove_all(temporary_, ec);
    }
}
