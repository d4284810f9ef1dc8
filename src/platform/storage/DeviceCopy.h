// A copy of a device for a dry run that must leave the device exactly as it was: its database
// through SQLite's online backup, a consistent picture even while the device's own processes
// write, taken over a read-only connection that leaves the device's files as they are; the
// calendar, the data-protection key (so sealed values still open on the copy) and the file
// system, its links kept as links (an installed program stays a link to its build).
//
// What only the device's live processes make sense of stays behind: their windows, their line
// monitors and their endpoints.
#pragma once

#include <filesystem>

#include "platform/base/Result.h"

namespace platform {

// Copies the device folder `from` into `to`, which must not exist yet.
Status CopyDevice(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace platform
