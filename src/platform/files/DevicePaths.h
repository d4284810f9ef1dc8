// Where a device path lives on the host: device path "\" is D/root, and names are matched
// without regard to case ("\my documents\ring.wav" is "My Documents/Ring.WAV"). Paths with
// "..", empty names, a drive letter or a host separator are refused, so no device path leads
// out of D/root.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace platform {

// The host path of a device path: the existing entries matched without regard to case, the
// rest as given. Empty for a path that would leave D/root.
std::optional<std::filesystem::path> HostPath(const std::wstring& devicePath);
// The device path of a host path inside D/root ("\Program Files\MXBTools\MXBTools.exe").
std::optional<std::wstring> DevicePath(const std::filesystem::path& hostPath);

}  // namespace platform
