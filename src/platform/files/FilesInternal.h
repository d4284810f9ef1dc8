// What the phone's file calls (Files.cpp), the whole-file replacement (HostReplace.cpp) and the
// wildcard search (FindFiles.cpp) share inside the platform.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/base/Types.h"

namespace platform::detail {

// The Win32 code for what went wrong with a host path.
DWORD ErrorFor(int error, const std::filesystem::path& host);
// Sets the last error; gives FALSE.
BOOL Fail(DWORD error);
// A failure the device's disk caused, rather than the file's own state, is a refusal.
void NoteIfRefused(int error, const char* verb, const std::filesystem::path& host);
// The kernel lets the superuser write anywhere; the device keeps its read-only folders for
// every user.
bool InReadOnlyFolder(const std::filesystem::path& host);
bool IsReadOnlyFile(const std::filesystem::path& host);
DWORD AttributesOf(const struct stat& st);

// Writes bytes to a new file beside target and renames it into place: readers and a crash see
// the old content or the new, never a part. With noReplace an existing target is left alone
// (EEXIST); keepMode is the mode a replaced file keeps. Gives 0 or the errno.
int WriteBeside(const std::filesystem::path& target, std::string_view bytes, bool noReplace,
                std::optional<mode_t> keepMode);
// The same, with a refusal of the device's disk noted.
int WriteWhole(const std::filesystem::path& target, std::string_view bytes, bool noReplace,
               std::optional<mode_t> keepMode);
// A temporary file of a replacement, which listings pass over so no one sees a file that is
// still being written.
bool IsTemporaryName(std::string_view name);

}  // namespace platform::detail
