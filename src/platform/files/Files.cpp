// The phone's file calls on D/root: attributes, folders, copies, moves and deletes, and the
// whole-file reads and writes of the platform's own users.
#include "platform/files/Files.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/base/Text.h"
#include "platform/files/DevicePaths.h"
#include "platform/files/FilesInternal.h"
#include "platform/files/HostRead.h"
#include "platform/files/HostReplace.h"
#include "platform/storage/DeviceFaults.h"

namespace platform {

namespace fs = std::filesystem;
using namespace detail;

namespace {

bool IsFolder(const fs::path& path) {
    struct stat st;
    // stat follows links, so a link to a folder counts as a folder.
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A file as messages name it: by its device path when it lies below D/root.
std::string ShownPath(const fs::path& host) {
    std::optional<std::wstring> path = DevicePath(host);
    return path ? ToUtf8(*path) : host.string();
}

// For the calls that change the file system.
BOOL FailFor(int error, const fs::path& host) {
    // Unlike Fail, this also records a device fault when RefusalOf has a reason for the error; use
    // Fail for mistakes of the caller.
    NoteIfRefused(error, "cannot write", host);
    return Fail(ErrorFor(error, host));
}

// The host path of a caller's device path; a refused path fails as a missing one.
std::optional<fs::path> Resolve(LPCWSTR path, LastLink lastLink = LastLink::Followed) {
    if (!path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return std::nullopt;
    }
    auto host = HostPath(path, lastLink);
    if (!host)
        SetLastError(ERROR_PATH_NOT_FOUND);
    return host;
}

bool ReadOnlyMode(mode_t mode) {
    // Read-only means that no write bit is set for owner, group or others: 0444 is, 0644 is not.
    return (mode & 0222) == 0;
}

std::optional<std::string> ReadWhole(const fs::path& host) {
    std::string bytes;
    int error = ReadRegularFile(host, bytes);
    if (error == EISDIR || error == EINVAL) {
        SetLastError(ERROR_ACCESS_DENIED);  // no file to read, whatever stands in its place
        return std::nullopt;
    }
    if (error != 0) {
        NoteIfRefused(error, "cannot read", host);
        SetLastError(ErrorFor(error, host));
        return std::nullopt;
    }
    return bytes;
}

// Device and inode number together tell whether two paths lead to the same file, however they are
// spelled; nullopt when nothing is there.
std::optional<std::pair<dev_t, ino_t>> FileIdentity(const fs::path& file) {
    struct stat st;
    if (stat(file.c_str(), &st) != 0)
        return std::nullopt;
    return std::pair(st.st_dev, st.st_ino);
}

}  // namespace

namespace detail {

DWORD ErrorFor(int error, const fs::path& host) {
    switch (error) {
        case ENOENT:
            // ENOENT does not say which part of the path is missing, so the parent decides: with
            // the folder there only the file is missing, otherwise the path is.
            return IsFolder(host.parent_path()) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
        case ENOTDIR:
        case ELOOP:
            return ERROR_PATH_NOT_FOUND;
        case EEXIST:
            return ERROR_ALREADY_EXISTS;
        case ENOTEMPTY:
            return ERROR_DIR_NOT_EMPTY;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return ERROR_DISK_FULL;
        case ENAMETOOLONG:
            return ERROR_INVALID_NAME;
        case EIO:
            return ERROR_WRITE_FAULT;
        default:
            return ERROR_ACCESS_DENIED;
    }
}

BOOL Fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

void NoteIfRefused(int error, const char* verb, const fs::path& host) {
    if (std::optional<std::string> why = RefusalOf(error))
        NoteDeviceFault(std::string(verb) + " " + ShownPath(host) + ": " + *why);
}

// Reads the mode bits instead of trying a write, so the answer also holds for a user whom the
// kernel exempts from them. A missing parent gives false and leaves the error to the call that
// follows.
bool InReadOnlyFolder(const fs::path& host) {
    struct stat st;
    return stat(host.parent_path().c_str(), &st) == 0 && ReadOnlyMode(st.st_mode);
}

bool IsReadOnlyFile(const fs::path& host) {
    struct stat st;
    return stat(host.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) && ReadOnlyMode(st.st_mode);
}

DWORD AttributesOf(const struct stat& st) {
    DWORD attributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
    if ((st.st_mode & 0222) == 0)
        attributes |= FILE_ATTRIBUTE_READONLY;
    return attributes;
}

}  // namespace detail

// Gives the file a second hard link, so its old content outlives a replacement of the first name.
// The order is Keep, replace the file, Replaced, then PutBack to undo; destroying the object
// instead drops the old content's extra name.
std::optional<KeptFile> KeptFile::Keep(const std::wstring& devicePath) {
    static unsigned counter = 0;
    auto host = Resolve(devicePath.c_str());
    if (!host)
        return std::nullopt;
    // The second name stands in the same folder because neither a hard link nor a rename can cross
    // file systems; the counter keeps several kept files of one process apart.
    fs::path kept = host->parent_path() / TemporaryName("kept." + std::to_string(++counter));
    // A file system that refuses the second name refuses the replacement too, and says so then.
    if (link(host->c_str(), kept.c_str()) != 0) {
        SetLastError(ErrorFor(errno, *host));
        return std::nullopt;
    }
    return KeptFile(std::move(*host), std::move(kept));
}

KeptFile::KeptFile(fs::path file, fs::path kept) : file_(std::move(file)), kept_(std::move(kept)) {}

// kept_ is exchanged for an empty path, as a moved-from path need not be empty and the other
// object's destructor would then unlink the name now owned here.
KeptFile::KeptFile(KeptFile&& other) noexcept
    : file_(std::move(other.file_)),
      kept_(std::exchange(other.kept_, fs::path())),
      replacement_(other.replacement_) {}

KeptFile& KeptFile::operator=(KeptFile&& other) noexcept {
    if (this != &other) {
        // The name held so far is removed first, or it would stay in the folder with no owner.
        if (!kept_.empty())
            unlink(kept_.c_str());
        file_ = std::move(other.file_);
        kept_ = std::exchange(other.kept_, fs::path());
        replacement_ = other.replacement_;
    }
    return *this;
}

KeptFile::~KeptFile() {
    if (!kept_.empty())
        unlink(kept_.c_str());
}

// Call this once the new file is in place: it records which file PutBack may overwrite.
void KeptFile::Replaced() {
    replacement_ = FileIdentity(file_);
}

BOOL KeptFile::PutBack() {
    // Refuses when nothing is kept, when Replaced has recorded no file, or when the path now leads
    // to another file or to none, so that a later writer's file is not overwritten.
    if (kept_.empty() || !replacement_ || FileIdentity(file_) != replacement_)
        return Fail(ERROR_ACCESS_DENIED);
    if (rename(kept_.c_str(), file_.c_str()) != 0)
        return FailFor(errno, file_);
    // The rename has used up the kept name, so the destructor must not unlink it; after a failed
    // rename it stays, and PutBack can be tried again.
    kept_.clear();
    return TRUE;
}

std::optional<std::string> ReadDeviceFile(const std::wstring& devicePath) {
    auto host = Resolve(devicePath.c_str());
    if (!host)
        return std::nullopt;
    return ReadWhole(*host);
}

BOOL WriteDeviceFile(const std::wstring& devicePath, const std::string& bytes) {
    auto host = Resolve(devicePath.c_str());
    if (!host)
        return FALSE;
    struct stat st;
    // Stays empty for a new file; for an existing one it carries the permission bits without the
    // file type, so 0100444 becomes 0444.
    std::optional<mode_t> mode;
    if (stat(host->c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return Fail(ERROR_ACCESS_DENIED);
        mode = st.st_mode & 07777;
    }
    if (int error = WriteWhole(*host, bytes, false, mode))
        return FailFor(error, *host);
    return TRUE;
}

}  // namespace platform

using namespace platform;

DWORD GetFileAttributesW(LPCWSTR path) {
    auto host = Resolve(path);
    if (!host)
        return INVALID_FILE_ATTRIBUTES;
    struct stat st;
    if (stat(host->c_str(), &st) != 0) {
        SetLastError(ErrorFor(errno, *host));
        return INVALID_FILE_ATTRIBUTES;
    }
    return AttributesOf(st);
}

BOOL CreateDirectoryW(LPCWSTR path, void*) {
    auto host = Resolve(path);
    if (!host)
        return FALSE;
    // The folder's mode is checked before mkdir, so an existing name has to be looked for here to
    // still give ERROR_ALREADY_EXISTS. For a missing one FailFor replaces the error that the
    // look-up has set.
    if (InReadOnlyFolder(*host))
        return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES ? Fail(ERROR_ALREADY_EXISTS)
                                                                   : FailFor(EACCES, *host);
    if (mkdir(host->c_str(), 0700) != 0)
        return FailFor(errno, *host);
    return TRUE;
}

BOOL RemoveDirectoryW(LPCWSTR path) {
    // The last link is not followed, so a link to a folder reaches the lstat below as a link and
    // fails with ERROR_DIRECTORY, leaving its target alone.
    auto host = Resolve(path, LastLink::Itself);
    if (!host)
        return FALSE;
    if (DevicePath(*host) == L"\\")
        return Fail(ERROR_ACCESS_DENIED);
    struct stat st;
    if (lstat(host->c_str(), &st) != 0)
        return FailFor(errno, *host);
    if (!S_ISDIR(st.st_mode))
        return Fail(ERROR_DIRECTORY);
    if (InReadOnlyFolder(*host))
        return FailFor(EACCES, *host);
    // rmdir may report a folder with entries as EEXIST, which ErrorFor would turn into
    // ERROR_ALREADY_EXISTS.
    if (rmdir(host->c_str()) != 0)
        return FailFor(errno == EEXIST ? ENOTEMPTY : errno, *host);
    return TRUE;
}

BOOL DeleteFileW(LPCWSTR path) {
    auto host = Resolve(path, LastLink::Itself);
    if (!host)
        return FALSE;
    struct stat st;
    if (lstat(host->c_str(), &st) != 0)
        return FailFor(errno, *host);
    if (S_ISDIR(st.st_mode))
        return Fail(ERROR_ACCESS_DENIED);
    // unlink asks for write permission on the folder alone, so a read-only file would go without
    // this check. A link is judged by its own mode, not by that of its target.
    if (ReadOnlyMode(st.st_mode) || InReadOnlyFolder(*host))
        return FailFor(EACCES, *host);
    if (unlink(host->c_str()) != 0)
        return FailFor(errno, *host);
    return TRUE;
}

BOOL CopyFileW(LPCWSTR existing, LPCWSTR target, BOOL failIfExists) {
    auto from = Resolve(existing);
    if (!from)
        return FALSE;
    auto to = Resolve(target);
    if (!to)
        return FALSE;
    struct stat st, source;
    // Compares the files rather than the paths, so a copy onto itself through a link or in other
    // letters is caught too, before anything is written.
    if (stat(to->c_str(), &st) == 0 && stat(from->c_str(), &source) == 0 &&
        st.st_dev == source.st_dev && st.st_ino == source.st_ino)
        return Fail(ERROR_SHARING_VIOLATION);
    // The source is read before the target is judged, so a missing source is reported first even
    // when the target exists as well.
    auto bytes = ReadWhole(*from);
    if (!bytes)
        return FALSE;
    if (stat(to->c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return Fail(ERROR_ACCESS_DENIED);
        if (failIfExists)
            return Fail(ERROR_FILE_EXISTS);
    }
    // The copy takes the source's permission bits, so a read-only file gives a read-only copy.
    std::optional<mode_t> mode;
    if (stat(from->c_str(), &st) == 0)
        mode = st.st_mode & 07777;
    // EEXIST gets the same code as a target seen by the check above; ErrorFor would give
    // ERROR_ALREADY_EXISTS instead.
    if (int error = WriteWhole(*to, *bytes, failIfExists, mode))
        return error == EEXIST ? Fail(ERROR_FILE_EXISTS) : FailFor(error, *to);
    return TRUE;
}

BOOL MoveFileW(LPCWSTR existing, LPCWSTR target) {
    auto from = Resolve(existing, LastLink::Itself);
    if (!from)
        return FALSE;
    auto to = Resolve(target, LastLink::Itself);
    if (!to)
        return FALSE;
    struct stat source, present;
    if (lstat(from->c_str(), &source) != 0)
        return FailFor(errno, *from);
    // A move changes both folders, so either one can refuse it, and the fault names the one that
    // did.
    if (InReadOnlyFolder(*from) || InReadOnlyFolder(*to))
        return FailFor(EACCES, InReadOnlyFolder(*from) ? *from : *to);
    if (lstat(to->c_str(), &present) == 0) {
        // The target names the source itself in other letters: the move changes its case.
        std::wstring_view given = target;
        // HostPath gives the existing entry's spelling, so the wanted one comes from the caller's
        // text: moving "\ring.wav" to "\Ring.WAV" resolves both to ring.wav, and spelled ends in
        // Ring.WAV. Without a backslash rfind gives npos, and npos + 1 is 0, which takes the whole
        // text.
        fs::path spelled = to->parent_path() / ToUtf8(given.substr(given.rfind(L'\\') + 1));
        bool same = present.st_dev == source.st_dev && present.st_ino == source.st_ino;
        // Another file in the target's place is not replaced, and a move to exactly the same
        // spelling fails as well.
        if (!same || spelled == *from)
            return Fail(ERROR_ALREADY_EXISTS);
        if (rename(from->c_str(), spelled.c_str()) != 0)
            return FailFor(errno, spelled);
        return TRUE;
    }
    // A plain rename would silently replace a target that appeared since the lstat above.
    if (renameat2(AT_FDCWD, from->c_str(), AT_FDCWD, to->c_str(), RENAME_NOREPLACE) == 0)
        return TRUE;
    int error = errno;
    if (error == EINVAL || error == ENOSYS) {
        // A file system without the no-replace rename: the target was just seen absent, which
        // is as close as it allows. (A folder moved into itself fails here again.)
        if (rename(from->c_str(), to->c_str()) == 0)
            return TRUE;
        error = errno;
    }
    // A folder moved into itself is the caller's mistake, not the device's refusal.
    return error == EINVAL ? Fail(ERROR_ACCESS_DENIED) : FailFor(error, *to);
}
