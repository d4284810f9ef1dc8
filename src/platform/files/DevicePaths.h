// Where a device path lives on the host: device path "\" is D/root, and names are matched
// without regard to case ("\my documents\ring.wav" is "My Documents/Ring.WAV"). Paths with
// "..", empty names, a drive letter or a host separator are refused, and so are symbolic links
// that lead out of D/root: only an installed program's link may (LastLink::Program).
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace platform {

// How the last name of a device path is taken when it is a symbolic link. A link before it is
// always followed, and only when it leads to a place inside D/root.
enum class LastLink {
    Followed,  // to where it leads, which must be inside D/root (reading, writing, listing)
    Itself,    // the link is what is meant (deleting, moving): not followed
    Program,   // an installed program's link, which starts what it points to, wherever that is
};

// The host path of a device path: the existing entries matched without regard to case, the
// rest as given. Empty for a path that would leave D/root, through ".." or through a link.
std::optional<std::filesystem::path> HostPath(const std::wstring& devicePath,
                                              LastLink lastLink = LastLink::Followed);
// The device path of a host path inside D/root ("\Program Files\MXBTools\MXBTools.exe").
std::optional<std::wstring> DevicePath(const std::filesystem::path& hostPath);

}  // namespace platform
