#include "BenchDevice.h"

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/FirstRun.h"
#include "core/GlobalSettings.h"
#include "platform/storage/Device.h"

namespace fs = std::filesystem;

BenchDevice::BenchDevice(fs::path where) {
    if (where.empty()) {
        std::string pattern = (fs::temp_directory_path() / "mxbbench-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        temporary_ = pattern;
        where = temporary_ / "device";
    }
    folder = fs::absolute(where);
    if (platform::Status made = platform::Device::Create(folder, {}, false); !made) {
        std::fprintf(stderr, "%s\n", made.message().c_str());
        std::exit(1);
    }
    setenv("MXB_DEVICE", folder.c_str(), 1);
    platform::Device::Select(folder);
    EnsureFirstRunFiles();
    WriteGlobalValues({{kWatchCalendarKey, std::wstring(kOptionOff)},
                       {kWatchPhoneKey, std::wstring(kOptionOff)}});
}

BenchDevice::~BenchDevice() {
    platform::Device::Reset();
    if (!temporary_.empty()) {
        std::error_code ec;
        fs::remove_all(temporary_, ec);
    }
}
