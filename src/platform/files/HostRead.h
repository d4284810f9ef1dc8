// Reading a host file of the device. Every program reads the device folder's files while others
// may put anything in their place; a FIFO or a device node where a file belongs would hold a
// reader up for good, so a file is opened without waiting and read only when it is a regular
// file.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <string>

namespace platform {

// The file opened for reading (close-on-exec) with its status, or -1 with errno: ENOENT for a
// missing file, EISDIR for a folder, EINVAL for anything else that is not a regular file, or
// what the open gave.
int OpenRegularFile(const std::filesystem::path& file, struct stat& status);
// The whole content of a regular file: 0, or the errno (ENOENT for a missing file, EISDIR for a
// folder, EINVAL for anything else that is not a regular file, or what the open or a read
// gave). status, when given, receives the file's status.
int ReadRegularFile(const std::filesystem::path& file, std::string& bytes,
                    struct stat* status = nullptr);

}  // namespace platform
