// A fresh emulated device for one test, in its own temporary folder, selected for this process
// and (through MXB_DEVICE) for every program the test starts. Removed when the test ends.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/storage/Device.h"

namespace mxbtest {

class TempDevice {
  public:
    explicit TempDevice(const platform::DeviceProfile& profile = {});
    ~TempDevice();
    TempDevice(const TempDevice&) = delete;
    TempDevice& operator=(const TempDevice&) = delete;

    const std::filesystem::path& Folder() const { return folder_; }
    std::filesystem::path Root() const { return folder_ / "root"; }
    // The host path of a device path ("\Program Files\MXBTools\MXBModes\MXBPhone.txt"),
    // without case folding: tests name files as the program writes them.
    std::filesystem::path Host(const std::wstring& devicePath) const;
    platform::Device& Device() { return *platform::Device::Current(); }

  private:
    std::filesystem::path base_;
    std::filesystem::path folder_;
};

// Ends the processes started on the device in folder (SIGTERM, then SIGKILL after 2 s): every
// program the platform starts carries MXB_DEVICE, and none may outlive its test.
void EndProcessesOnDevice(const std::filesystem::path& folder);

// The whole content of a host file ("" when missing), and writing one.
std::string ReadHostFile(const std::filesystem::path& file);
void WriteHostFile(const std::filesystem::path& file, const std::string& bytes);

// The number in the first column of the first row of a query (a COUNT(*)) on the device's
// database; 0 when it gives no row.
std::size_t CountRows(platform::Database& db, const char* sql);

// A built program in build/bin.
std::filesystem::path BuiltProgram(const std::string& name);
std::filesystem::path TestData(const std::string& relative);

struct RunResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};
// Runs a host program to its end with the test's device, capturing its output.
RunResult Run(const std::filesystem::path& program, const std::vector<std::string>& args,
              int timeoutMs = 30000);

}  // namespace mxbtest
