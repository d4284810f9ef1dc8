// The contents of a new device: the registry keys and the file system that a phone of this
// generation comes with, shaped by the profile's options.
#pragma once

#include <filesystem>

#include "platform/base/Result.h"
#include "platform/storage/Device.h"

namespace platform {

// Fills a freshly made device (schema and settings exist) with the standard registry and files.
Status BuildStandardProfile(Device& device, const DeviceProfile& profile);

// Renews the links in \Program Files\MXBTools to the built binaries in binFolder.
Status InstallProgramLinks(Device& device, const std::filesystem::path& binFolder);

// The folder of the running executable on the host: where the built binaries are.
std::filesystem::path HostBinaryFolder();

}  // namespace platform
