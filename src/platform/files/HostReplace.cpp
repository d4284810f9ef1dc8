// The host's side of replacing a file whole: the new content is written to a temporary file
// beside the old one and renamed over it, so no reader ever sees a part of it, not even after a
// crash; the temporaries a process left behind are removed by the next save in their folder.
#include "platform/files/HostReplace.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/base/ProcessIdentity.h"
#include "platform/files/FilesInternal.h"
#include "platform/storage/Device.h"

namespace platform {

namespace fs = std::filesystem;
using namespace detail;

namespace {

// Replacements are written under this prefix beside their target and renamed over it; listings
// pass them over, so no one sees a file that is still being written.
constexpr std::string_view kTempPrefix = ".~mxb.";

}  // namespace

bool SavesWaitForTheDisk(const fs::path& target) {
    const Device* device = Device::Opened();
    if (!device || device->SyncsData())
        return true;
    const std::string& folder = device->Folder().native();
    const std::string& path = target.native();
    return !(path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
             path[folder.size()] == '/');
}

std::string TemporaryName(std::string_view purpose) {
    return std::string(kTempPrefix) + std::to_string(getpid()) + "." + std::string(purpose);
}

void RemoveStaleTemporaries(const fs::path& folder) {
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return;
    long self = getpid();
    while (dirent* entry = readdir(dir)) {
        long owner = OwnerInName(entry->d_name, kTempPrefix, '.');
        if (owner > 0 && owner != self && entry->d_type != DT_DIR && !ProcessAlive(owner))
            unlinkat(dirfd(dir), entry->d_name, 0);
    }
    closedir(dir);
}

int ReplaceHostFile(const fs::path& file, std::string_view bytes) {
    return WriteWhole(file, bytes, false, std::nullopt);
}

int ReplaceHostCacheFile(const fs::path& file, std::string_view bytes) {
    return WriteBeside(file, bytes, false, std::nullopt);
}

namespace detail {

bool IsTemporaryName(std::string_view name) {
    return name.starts_with(kTempPrefix);
}

int WriteBeside(const fs::path& target, std::string_view bytes, bool noReplace,
                std::optional<mode_t> keepMode) {
    if (InReadOnlyFolder(target) || IsReadOnlyFile(target))
        return EACCES;
    static unsigned counter = 0;
    RemoveStaleTemporaries(target.parent_path());
    fs::path temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = target.parent_path() / TemporaryName(std::to_string(++counter));
        fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            return errno;
    }
    if (fd < 0)
        return EEXIST;
    int error = 0;
    // A replaced file keeps its mode, less what other users had: the device is private.
    if (keepMode && fchmod(fd, *keepMode & 07700) != 0)
        error = errno;
    for (std::size_t done = 0; !error && done < bytes.size();) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = n < 0 ? errno : EIO;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    if (!error && SavesWaitForTheDisk(target) && fdatasync(fd) != 0)
        error = errno;
    if (close(fd) != 0 && !error)
        error = errno;
    if (!error) {
        if (!noReplace) {
            if (rename(temp.c_str(), target.c_str()) != 0)
                error = errno;
        } else if (renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) !=
                   0) {
            error = errno;
            // A file system without the no-replace rename still has hard links, which never
            // replace.
            if (error == EINVAL || error == ENOSYS)
                error = link(temp.c_str(), target.c_str()) == 0 ? 0 : errno;
        }
    }
    // A rename took the temporary file along; a failure or a link leaves it.
    if (error || noReplace)
        unlink(temp.c_str());
    return error;
}

int WriteWhole(const fs::path& target, std::string_view bytes, bool noReplace,
               std::optional<mode_t> keepMode) {
    int error = WriteBeside(target, bytes, noReplace, keepMode);
    NoteIfRefused(error, "cannot write", target);
    return error;
}

}  // namespace detail

}  // namespace platform
