/*
 * Carries out Win32-style file calls on the host folder that stands for the device. A device path
 * is first turned into a host path, then the code checks the write bits, acts through POSIX calls
 * and turns errno into the Win32 last error. Content is written through one routine that fills a
 * temporary file and renames it into place, clearing dead processes' leftovers on the way. A
 * search reads its folder once, at the start, and the handle then steps through that snapshot. To
 * take a replacement back, the order is Keep, write, Replaced, PutBack.
 */
#include "platform/files/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/base/Handles.h"
#include "platform/base/Text.h"
#include "platform/files/DevicePaths.h"
#include "platform/process/Process.h"
#include "platform/storage/Device.h"
#include "platform/storage/DeviceFaults.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

// Replacements are written under this prefix beside their target and renamed over it; listings
// pass them over, so no one sees a file that is still being written.
constexpr std::string_view kTempPrefix = ".~mxb.";

// stat follows links, so a link to a folder counts as one. A path that cannot be examined counts
// as no folder.
bool IsFolder(const fs::path& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The Win32 code for what went wrong with a host path.
DWORD ErrorFor(int error, const fs::path& host) {
    switch (error) {
        case ENOENT:
            // The parent decides: for "\a\b.txt", an existing "\a" gives ERROR_FILE_NOT_FOUND and
            // a missing one ERROR_PATH_NOT_FOUND.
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
            // EACCES and EPERM end up here along with every code not listed above.
            return ERROR_ACCESS_DENIED;
    }
}

BOOL Fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

// A file as messages name it: by its device path when it lies below D/root.
std::string ShownPath(const fs::path& host) {
    std::optional<std::wstring> path = DevicePath(host);
    return path ? ToUtf8(*path) : host.string();
}

// A failure the device's disk caused, rather than the file's own state, is a refusal.
void NoteIfRefused(int error, const char* verb, const fs::path& host) {
    if (std::optional<std::string> why = RefusalOf(error))
        NoteDeviceFault(std::string(verb) + " " + ShownPath(host) + ": " + *why);
}

// For the calls that change the file system.
BOOL FailFor(int error, const fs::path& host) {
    // The note comes first, so that the last error is set after it and is what the caller finds.
    NoteIfRefused(error, "cannot write", host);
    return Fail(ErrorFor(error, host));
}

// The host path of a caller's device path; a refused path fails as a missing one.
std::optional<fs::path> Resolve(LPCWSTR path, LastLink lastLink = LastLink::Followed) {
    // A null path is the caller's mistake and gets its own code. A result does not mean that the
    // file exists: its last names may still be missing.
    if (!path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return std::nullopt;
    }
    auto host = HostPath(path, lastLink);
    if (!host)
        SetLastError(ERROR_PATH_NOT_FOUND);
    return host;
}

// One write bit of owner, group or others is enough to be writable: 0444 and 0555 are read-only,
// 0464 is not.
bool ReadOnlyMode(mode_t mode) {
    return (mode & 0222) == 0;
}

// The kernel lets the superuser write anywhere; the device keeps its read-only folders for
// every user.
bool InReadOnlyFolder(const fs::path& host) {
    // A parent that cannot be examined answers false, so the operation itself goes on to report
    // what is wrong.
    struct stat st;
    return stat(host.parent_path().c_str(), &st) == 0 && ReadOnlyMode(st.st_mode);
}

// A missing file is not read-only, which lets new files through. Folders are left to
// InReadOnlyFolder.
bool IsReadOnlyFile(const fs::path& host) {
    struct stat st;
    return stat(host.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) && ReadOnlyMode(st.st_mode);
}

// The process that writes a temporary file: its name is the prefix, the pid, a dot and more.
long TemporaryOwner(std::string_view name) {
    if (!name.starts_with(kTempPrefix))
        return 0;
    name.remove_prefix(kTempPrefix.size());
    long pid = 0;
    std::size_t digits = 0;
    // ".~mxb.123.7" gives 123. ".~mxb.123" gives 0 for want of the dot, and so do eleven digits,
    // because the loop stops after ten and finds a digit where the dot should be. 0 means that no
    // owner is known.
    for (; digits < name.size() && digits < 10 && name[digits] >= '0' && name[digits] <= '9';
         ++digits)
        pid = pid * 10 + (name[digits] - '0');
    return digits > 0 && digits < name.size() && name[digits] == '.' ? pid : 0;
}

// Writes bytes to a new file beside target and renames it into place: readers and a crash see
// the old content or the new, never a part. With noReplace an existing target is left alone
// (EEXIST). Gives 0 or the errno.
int WriteBeside(const fs::path& target, std::string_view bytes, bool noReplace,
                std::optional<mode_t> keepMode) {
    // A rename asks only for write permission on the folder, so it would replace a read-only file
    // without complaint. The file's own mode has to be checked here.
    if (InReadOnlyFolder(target) || IsReadOnlyFile(target))
        return EACCES;
    static unsigned counter = 0;
    RemoveStaleTemporaries(target.parent_path());
    fs::path temp;
    int fd = -1;
    // O_EXCL refuses a name that is already there, such as one left by an earlier process with the
    // same pid. The next number is then tried; other errors end the attempt at once.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = target.parent_path() / TemporaryName(std::to_string(++counter));
        fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            return errno;
    }
    if (fd < 0)
        return EEXIST;
    // Holds the first failure: later steps are skipped once it is set, but the close and the
    // unlink below still run. The mask applied next turns 0644 into 0600 and 0444 into 0400, so a
    // read-only file stays read-only.
    int error = 0;
    // A replaced file keeps its mode, less what other users had: the device is private.
    if (keepMode && fchmod(fd, *keepMode & 07700) != 0)
        error = errno;
    // write may take only part: if 4 of 10 bytes went out, the next round starts at byte 4. A
    // result of 0 becomes EIO, or the loop could spin without progress.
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
    // The data must reach the disk before the rename, or a crash could leave the target's name on
    // incomplete content.
    if (!error && fdatasync(fd) != 0)
        error = errno;
    // close can report a write error that surfaced late. It counts only when nothing failed
    // earlier.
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
    // After the hard link route this drops the temporary name while the target keeps the content;
    // after a failure it removes the partial file.
    unlink(temp.c_str());  // after a rename it is gone already
    return error;
}

// The same, with a refusal of the device's disk noted.
int WriteWhole(const fs::path& target, std::string_view bytes, bool noReplace,
               std::optional<mode_t> keepMode) {
    int error = WriteBeside(target, bytes, noReplace, keepMode);
    NoteIfRefused(error, "cannot write", target);
    return error;
}

// An empty file gives an empty string; nullopt is kept for failures, with the last error set.
std::optional<std::string> ReadWhole(const fs::path& host) {
    int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        NoteIfRefused(errno, "cannot read", host);
        SetLastError(ErrorFor(errno, host));
        return std::nullopt;
    }
    struct stat st;
    // Opening a folder for reading succeeds on the host, so folders are turned away here. Asking
    // the descriptor examines exactly what was opened.
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        close(fd);
        SetLastError(ERROR_ACCESS_DENIED);
        return std::nullopt;
    }
    std::string bytes;
    // The size is only a hint for the allocation. The loop reads until end of file, so a file that
    // grows or shrinks meanwhile does no harm to the count.
    bytes.reserve(static_cast<std::size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            NoteIfRefused(errno, "cannot read", host);
            close(fd);
            SetLastError(ERROR_READ_FAULT);
            return std::nullopt;
        }
        if (n == 0)
            break;
        bytes.append(buf, static_cast<std::size_t>(n));
    }
    close(fd);
    return bytes;
}

// A FILETIME counts steps of 100 ns, and the constant is its value at Unix time 0. 1 s and 500 ns
// therefore give the constant plus 10,000,000 plus 5.
FILETIME FromTimespec(const timespec& t) {
    constexpr std::int64_t kUnixEpoch = 116444736000000000LL;
    return MakeFileTime(
        static_cast<std::uint64_t>(kUnixEpoch + t.tv_sec * 10000000LL + t.tv_nsec / 100));
}

// The results are 0x10 for a folder and 0x20 for a file, or 0x11 and 0x21 when no write bit is
// set.
DWORD AttributesOf(const struct stat& st) {
    DWORD attributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
    if ((st.st_mode & 0222) == 0)
        attributes |= FILE_ATTRIBUTE_READONLY;
    return attributes;
}

// "*" any run, "?" one character; both sides folded already.
bool Matches(std::wstring_view pattern, std::wstring_view name) {
    // star is the last "*" seen and resume the place in the name where its run now ends. On a
    // mismatch the run grows by one character and matching restarts behind the star. With "*.wav"
    // and "a.b.wav", the first dot matches, "w" fails against "b", and the run grows until it
    // covers "a.b".
    std::size_t p = 0, n = 0, star = std::wstring_view::npos, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == L'?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == L'*') {
            star = p++;
            resume = n;
        } else if (star != std::wstring_view::npos) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    // The name is used up, so only stars, which can stand for nothing, may remain: "ring*" takes
    // "ring".
    while (p < pattern.size() && pattern[p] == L'*')
        ++p;
    return p == pattern.size();
}

// As on the phone, a pattern that ends in ".*" also takes names without an extension, so "*.*"
// lists every entry.
bool MatchesName(std::wstring_view pattern, std::wstring_view name) {
    if (Matches(pattern, name))
        return true;
    // "ring.*" is tried again as "ring", and "*.*" as "*".
    return pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == L".*" &&
           Matches(pattern.substr(0, pattern.size() - 2), name);
}

// name is what the caller receives, in its own case; folded serves matching and sorting.
struct FoundEntry {
    std::wstring name;
    std::wstring folded;
    DWORD attributes;
    std::uint64_t size;
    FILETIME written;
    FILETIME accessed;
};

// The state behind a find handle: a snapshot, so files made or deleted later do not change a
// running search. next is the index of the entry to hand out next.
class FindSearch : public HandleObject {
  public:
    std::vector<FoundEntry> entries;
    std::size_t next = 0;
};

// Clearing first gives dwOID and the rest of the name buffer a defined value. The creation time is
// filled with the time of the last write.
void Fill(const FoundEntry& entry, WIN32_FIND_DATAW* data) {
    std::memset(data, 0, sizeof *data);
    data->dwFileAttributes = entry.attributes;
    data->ftCreationTime = entry.written;
    data->ftLastWriteTime = entry.written;
    data->ftLastAccessTime = entry.accessed;
    // A size of 5 GiB, 0x140000000, is split into high 1 and low 0x40000000.
    data->nFileSizeHigh = static_cast<DWORD>(entry.size >> 32);
    data->nFileSizeLow = static_cast<DWORD>(entry.size & 0xFFFFFFFFu);
    // One place is held back for the final NUL, so longer names are cut to MAX_PATH - 1
    // characters.
    std::size_t n = std::min<std::size_t>(entry.name.size(), MAX_PATH - 1);
    std::wmemcpy(data->cFileName, entry.name.data(), n);
    data->cFileName[n] = L'\0';
}

}  // namespace

namespace {

// Device and inode tell one file from another under the same name. Replacing by rename puts a
// different inode there, which PutBack looks for.
std::optional<std::pair<dev_t, ino_t>> FileIdentity(const fs::path& file) {
    struct stat st;
    if (stat(file.c_str(), &st) != 0)
        return std::nullopt;
    return std::pair(st.st_dev, st.st_ino);
}

}  // namespace

// Must be called before the replacement is written. The link shares the old file's inode, and
// since WriteBeside renames a new file over the first name, the old content lives on under the
// second.
std::optional<KeptFile> KeptFile::Keep(const std::wstring& devicePath) {
    static unsigned counter = 0;
    auto host = Resolve(devicePath.c_str());
    if (!host)
        return std::nullopt;
    fs::path kept = host->parent_path() / TemporaryName("kept." + std::to_string(++counter));
    // A file system that refuses the second name refuses the replacement too, and says so then.
    if (link(host->c_str(), kept.c_str()) != 0) {
        SetLastError(ErrorFor(errno, *host));
        return std::nullopt;
    }
    return KeptFile(std::move(*host), std::move(kept));
}

KeptFile::KeptFile(fs::path file, fs::path kept) : file_(std::move(file)), kept_(std::move(kept)) {}

// The source's kept_ is emptied explicitly, so its destructor does not unlink the name that now
// belongs to this object.
KeptFile::KeptFile(KeptFile&& other) noexcept
    : file_(std::move(other.file_)),
      kept_(std::exchange(other.kept_, fs::path())),
      replacement_(other.replacement_) {}

// The name held so far is removed before another is taken over, or it would stay in the folder.
// Without the self check, that would delete the object's own kept content.
KeptFile& KeptFile::operator=(KeptFile&& other) noexcept {
    if (this != &other) {
        if (!kept_.empty())
            unlink(kept_.c_str());
        file_ = std::move(other.file_);
        kept_ = std::exchange(other.kept_, fs::path());
        replacement_ = other.replacement_;
    }
    return *this;
}

// An empty kept_ means there is nothing to remove: the object was moved from or its content was
// put back.
KeptFile::~KeptFile() {
    if (!kept_.empty())
        unlink(kept_.c_str());
}

void KeptFile::Replaced() {
    replacement_ = FileIdentity(file_);
}

BOOL KeptFile::PutBack() {
    // Refuses when nothing is kept, when Replaced was not called or found no file, and when the
    // file is now missing or another one.
    if (kept_.empty() || !replacement_ || FileIdentity(file_) != replacement_)
        return Fail(ERROR_ACCESS_DENIED);
    if (rename(kept_.c_str(), file_.c_str()) != 0)
        return FailFor(errno, file_);
    // The rename used the kept name up. Clearing it stops the destructor from unlinking it and
    // makes a second PutBack fail.
    kept_.clear();
    return TRUE;
}

// TemporaryOwner reads the pid back out of this form, so the two must change together.
std::string TemporaryName(std::string_view purpose) {
    return std::string(kTempPrefix) + std::to_string(getpid()) + "." + std::string(purpose);
}

void RemoveStaleTemporaries(const fs::path& folder) {
    DIR* dir = opendir(folder.c_str());
    // Cleaning up is a side task: a folder that cannot be opened is passed over without an error.
    if (!dir)
        return;
    long self = getpid();
    while (dirent* entry = readdir(dir)) {
        long owner = TemporaryOwner(entry->d_name);
        // This process's own names are left alone, since a KeptFile may still need them. A name
        // without a readable pid gives owner 0 and stays too.
        if (owner > 0 && owner != self && entry->d_type != DT_DIR && !ProcessAlive(owner))
            unlinkat(dirfd(dir), entry->d_name, 0);
    }
    closedir(dir);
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
    // Stays empty for a new file, which then keeps the 0600 it was created with.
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

int ReplaceHostFile(const fs::path& file, std::string_view bytes) {
    return WriteWhole(file, bytes, false, std::nullopt);
}

// Goes past WriteWhole, which is where a refusal would be noted.
int ReplaceHostCacheFile(const fs::path& file, std::string_view bytes) {
    return WriteBeside(file, bytes, false, std::nullopt);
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
    // An existing name is reported as such even in a read-only folder; only a new one is denied.
    if (InReadOnlyFolder(*host))
        return Fail(GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES ? ERROR_ALREADY_EXISTS
                                                                        : ERROR_ACCESS_DENIED);
    // Makes one level only: with a missing parent, mkdir gives ENOENT and the caller sees
    // ERROR_PATH_NOT_FOUND.
    if (mkdir(host->c_str(), 0700) != 0)
        return FailFor(errno, *host);
    return TRUE;
}

BOOL RemoveDirectoryW(LPCWSTR path) {
    auto host = Resolve(path, LastLink::Itself);
    if (!host)
        return FALSE;
    if (DevicePath(*host) == L"\\")
        return Fail(ERROR_ACCESS_DENIED);
    struct stat st;
    // lstat looks at the link itself, so a link to a folder fails below with ERROR_DIRECTORY.
    if (lstat(host->c_str(), &st) != 0)
        return FailFor(errno, *host);
    if (!S_ISDIR(st.st_mode))
        return Fail(ERROR_DIRECTORY);
    if (InReadOnlyFolder(*host))
        return Fail(ERROR_ACCESS_DENIED);
    // POSIX lets rmdir report a folder with content as EEXIST, which would otherwise come out as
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
    // unlink asks only for the folder's permission, so the file's own write bits are checked here.
    if (S_ISDIR(st.st_mode) || ReadOnlyMode(st.st_mode) || InReadOnlyFolder(*host))
        return Fail(ERROR_ACCESS_DENIED);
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
    // Comparing inodes also catches other letter case, links and hard links. A target that does
    // not exist yet fails the first stat and passes.
    if (stat(to->c_str(), &st) == 0 && stat(from->c_str(), &source) == 0 &&
        st.st_dev == source.st_dev && st.st_ino == source.st_ino)
        return Fail(ERROR_SHARING_VIOLATION);
    auto bytes = ReadWhole(*from);
    if (!bytes)
        return FALSE;
    if (stat(to->c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return Fail(ERROR_ACCESS_DENIED);
        // This check spares a needless write. A target that appears after it is still caught by
        // the no-replace rename, whose EEXIST gives the same code below.
        if (failIfExists)
            return Fail(ERROR_FILE_EXISTS);
    }
    // The copy takes the source's mode, not that of the file it replaces, so a read-only source
    // gives a read-only copy.
    std::optional<mode_t> mode;
    if (stat(from->c_str(), &st) == 0)
        mode = st.st_mode & 07777;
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
    // A move removes a name from one folder and adds it to another, so both must be writable.
    if (InReadOnlyFolder(*from) || InReadOnlyFolder(*to))
        return Fail(ERROR_ACCESS_DENIED);
    if (lstat(to->c_str(), &present) == 0) {
        // The target names the source itself in other letters: the move changes its case.
        std::wstring_view given = target;
        // HostPath gives an existing entry in its present spelling, so the wanted one is rebuilt
        // from the caller's text. Moving "\Ring.WAV" to "\ring.wav" finds "Ring.WAV" in to and
        // "ring.wav" in spelled. Without a backslash, npos + 1 is 0 and the whole text is the
        // name.
        fs::path spelled = to->parent_path() / ToUtf8(given.substr(given.rfind(L'\\') + 1));
        bool same = present.st_dev == source.st_dev && present.st_ino == source.st_ino;
        if (!same || spelled == *from)
            return Fail(ERROR_ALREADY_EXISTS);
        if (rename(from->c_str(), spelled.c_str()) != 0)
            return FailFor(errno, spelled);
        return TRUE;
    }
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
    return FailFor(error == EINVAL ? EACCES : error, *to);
}

HANDLE FindFirstFileW(LPCWSTR pattern, WIN32_FIND_DATAW* data) {
    if (!pattern || !data) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::wstring_view text = pattern;
    // "\Music\*.wav" splits into "\Music" and "*.wav". With the backslash at 0, as in "\*.*", or
    // with none, the folder is the root. A pattern that ends in a backslash has no name and is
    // refused below.
    std::size_t cut = text.rfind(L'\\');
    std::wstring folder =
        cut == std::wstring_view::npos || cut == 0 ? L"\\" : std::wstring(text.substr(0, cut));
    std::wstring name(cut == std::wstring_view::npos ? text : text.substr(cut + 1));
    auto host = HostPath(folder);
    if (!host || name.empty() || name.find(L'/') != std::wstring::npos) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    DIR* dir = opendir(host->c_str());
    if (!dir) {
        // ErrorFor would call a missing folder ERROR_FILE_NOT_FOUND when its parent exists, so
        // this case is decided here.
        SetLastError(errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND
                                                         : ErrorFor(errno, *host));
        return INVALID_HANDLE_VALUE;
    }
    auto search = std::make_shared<FindSearch>();
    std::wstring folded = FoldCase(name);
    while (dirent* entry = readdir(dir)) {
        std::string_view raw = entry->d_name;
        if (raw == "." || raw == ".." || raw.rfind(kTempPrefix, 0) == 0)
            continue;
        FoundEntry found{FromUtf8(raw), {}, 0, 0, {}, {}};
        found.folded = FoldCase(found.name);
        if (!MatchesName(folded, found.folded))
            continue;
        struct stat st;
        fs::path full = *host / std::string(raw);
        // A link that leads nowhere is listed with its own data through lstat. An entry that
        // vanished since readdir fails both calls and is skipped.
        if (stat(full.c_str(), &st) != 0 && lstat(full.c_str(), &st) != 0)
            continue;
        found.attributes = AttributesOf(st);
        found.size = S_ISDIR(st.st_mode) ? 0 : static_cast<std::uint64_t>(st.st_size);
        found.written = FromTimespec(st.st_mtim);
        found.accessed = FromTimespec(st.st_atim);
        search->entries.push_back(std::move(found));
    }
    closedir(dir);
    if (search->entries.empty()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return INVALID_HANDLE_VALUE;
    }
    // readdir gives no useful order. The host may hold two names that differ only in case, and
    // comparing the names themselves then keeps their order fixed.
    std::sort(search->entries.begin(), search->entries.end(),
              [](const FoundEntry& a, const FoundEntry& b) {
                  return a.folded != b.folded ? a.folded < b.folded : a.name < b.name;
              });
    Fill(search->entries[0], data);
    search->next = 1;
    return NewHandle(search);
}

BOOL FindNextFileW(HANDLE find, WIN32_FIND_DATAW* data) {
    auto search = HandleAs<FindSearch>(find);
    if (!search || !data)
        return Fail(search ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    // At the end neither data nor next changes, so further calls give the same answer.
    if (search->next >= search->entries.size())
        return Fail(ERROR_NO_MORE_FILES);
    Fill(search->entries[search->next++], data);
    return TRUE;
}

BOOL FindClose(HANDLE find) {
    // The kind is checked first, so a handle that is not a search is refused instead of released.
    if (!HandleAs<FindSearch>(find))
        return Fail(ERROR_INVALID_HANDLE);
    ReleaseHandle(find);
    return TRUE;
}
