// Replacing a file of the host whole, as every save of the device does: the new bytes are
// written to a temporary file beside the old one and renamed over it, so no reader ever sees a
// shortened file, not even after a crash.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// Replaces a host file of the device's own (D/calendar.ics) all at once: the new bytes are
// written beside the file and renamed over it. 0 or the errno; a refusal of the device's disk is
// noted as the device's fault.
[[nodiscard]] int ReplaceHostFile(const std::filesystem::path& file, std::string_view bytes);
// The same for a file that only speeds the device up (D/calendar.cache): the device goes on
// without it, so the disk's refusal is none of the device's faults (nothing is noted).
[[nodiscard]] int ReplaceHostCacheFile(const std::filesystem::path& file, std::string_view bytes);

// Whether a save of this host file waits until its data is on the disk before it renames the
// new content into place. Every file does, but those of an open device that is a throw-away
// copy (see Device::SyncsData).
bool SavesWaitForTheDisk(const std::filesystem::path& file);

// The name of a file that this process writes beside the one it replaces (".~mxb.PID.purpose"):
// folder listings pass such names over.
std::string TemporaryName(std::string_view purpose);
// Removes the temporary files that processes no longer running left in a folder: a save cut
// short between its write and its rename leaves one behind. A live process's are kept. Every
// save does this in its own folder.
void RemoveStaleTemporaries(const std::filesystem::path& folder);

}  // namespace platform
