// The device's file system: device path "\" is D/root. Names are compared without regard to
// case ("\my documents\ring.wav" opens "My Documents/Ring.WAV"); a new file keeps the case it
// was given. Paths with "..", empty components or host absolute paths are refused as a missing
// file would be, and so are symbolic links that lead outside D/root (those that stay inside
// work as the place they lead to). Results and GetLastError() follow Win32.
//
// A file or folder whose host permissions leave no write bit is read-only (FILE_ATTRIBUTE_
// READONLY), as a write-protected card is on the phone, whoever runs the device: such a file is
// neither replaced nor deleted, and nothing in such a folder is made, replaced, renamed or
// deleted (ERROR_ACCESS_DENIED).
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Time.h"
#include "platform/base/Types.h"

constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x20;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;

constexpr LONG ERROR_SHARING_VIOLATION = 32;  // the file is open: copied onto itself
constexpr LONG ERROR_DISK_FULL = 112;
constexpr LONG ERROR_DIRECTORY = 267;  // a folder was expected

struct WIN32_FIND_DATAW {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwOID;
    WCHAR cFileName[MAX_PATH];
};

DWORD GetFileAttributesW(LPCWSTR path);
BOOL CreateDirectoryW(LPCWSTR path, void* security);  // ERROR_ALREADY_EXISTS for an existing one
BOOL RemoveDirectoryW(LPCWSTR path);
// The copy lands whole or not at all (written beside the target and renamed over it). A file
// copied onto itself, by whatever spelling of its path, fails with ERROR_SHARING_VIOLATION and
// stays as it is, as on the phone, where the source is open for reading meanwhile.
BOOL CopyFileW(LPCWSTR existing, LPCWSTR target, BOOL failIfExists);
BOOL MoveFileW(LPCWSTR existing, LPCWSTR target);  // never replaces: ERROR_ALREADY_EXISTS
BOOL DeleteFileW(LPCWSTR path);
// pattern: a folder and a name with "*" and "?", matched without regard to case ("*.*" also
// matches names without a dot); entries come sorted by name, without "." and "..". No match in
// an existing folder: INVALID_HANDLE_VALUE with ERROR_NO_MORE_FILES, as on the phone (a missing
// folder: ERROR_PATH_NOT_FOUND). The end of the entries: FALSE with ERROR_NO_MORE_FILES.
HANDLE FindFirstFileW(LPCWSTR pattern, WIN32_FIND_DATAW* data);
BOOL FindNextFileW(HANDLE find, WIN32_FIND_DATAW* data);
BOOL FindClose(HANDLE find);

namespace platform {

// The whole content of a device file; nullopt when it is missing or unreadable (GetLastError()).
std::optional<std::string> ReadDeviceFile(const std::wstring& devicePath);
// Replaces a device file's content all at once: the new bytes are written beside the file and
// renamed over it, so no reader ever sees a shortened file, not even after a crash.
[[nodiscard]] BOOL WriteDeviceFile(const std::wstring& devicePath, const std::string& bytes);
// A device file's content as it was before a replacement, kept so that the replacement can be
// taken back on a disk that has filled up meanwhile: the kept content is a second name of the
// old file beside it (".~mxb.PID.kept.N"), which takes no room, and putting it back is a rename,
// which takes none either. The second name goes with the object.
class KeptFile {
  public:
    // Keeps the file's present content; nullopt when there is no such file or the file system
    // cannot give it a second name.
    static std::optional<KeptFile> Keep(const std::wstring& devicePath);
    KeptFile(KeptFile&& other) noexcept;
    KeptFile& operator=(KeptFile&& other) noexcept;
    ~KeptFile();

    // Call right after the replacement is written: only that replacement is ever taken back.
    void Replaced();
    // Makes the kept content the file again, in place of the replacement; FALSE when the file
    // has been replaced once more since (by another process, whose content then stays), or
    // cannot be renamed (GetLastError()).
    [[nodiscard]] BOOL PutBack();

  private:
    KeptFile(std::filesystem::path file, std::filesystem::path kept);
    std::filesystem::path file_;
    std::filesystem::path kept_;
    std::optional<std::pair<dev_t, ino_t>> replacement_;
};

}  // namespace platform
