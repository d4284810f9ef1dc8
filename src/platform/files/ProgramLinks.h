// The links in \Program Files\MXBTools to the built binaries, which a new device comes with.
#pragma once

#include <filesystem>

#include "platform/base/Result.h"
#include "platform/storage/Device.h"

namespace platform {

// Renews the links in \Program Files\MXBTools to the built binaries in binFolder.
Status InstallProgramLinks(Device& device, const std::filesystem::path& binFolder);

// The folder of the running executable on the host: where the built binaries are.
std::filesystem::path HostBinaryFolder();

}  // namespace platform
