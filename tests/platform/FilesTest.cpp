// The device's file system: paths below D/root without regard to case, refused paths, searches,
// the file operations and their error codes, and whole-file replacement.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/Text.h"
#include "platform/files/DevicePaths.h"
#include "platform/files/Files.h"
#include "support/ChildTask.h"
#include "support/TempDevice.h"

namespace {

namespace fs = std::filesystem;

// Each test gets a fresh device, changes it through backslash paths and the Windows-style file
// calls, and then looks at the result from the host side with Read or std::filesystem, so a wrong
// path mapping cannot hide behind itself. Most tests are tables of cases run in one loop, with
// SetLastError(0) ahead of a call whose error code counts. What has to die, run out of space or
// work at the same time runs in a child process started by task name. The expected listings also
// hold entries that SetUp does not make, such as My Ringtones and beep.wav, so a change to the
// device's initial content changes them too.
class Files : public ::testing::Test {
  protected:
    // The mixed case of Ring.WAV matters: tests reach it as ring.wav or RING.WAV and expect the
    // host name to stay as written here. The two contents differ so that a copy or a replacement
    // shows which file it came from, and the four bytes of "ring" are the size a search must
    // report.
    void SetUp() override {
        mxbtest::WriteHostFile(device_.Root() / "My Documents" / "Ring.WAV", "ring");
        mxbtest::WriteHostFile(device_.Root() / "My Documents" / "notes.txt", "notes");
        fs::create_directories(device_.Root() / "Empty");
    }
    // Takes a host path below the root, with "/" and exact case, and goes round the device's own
    // lookup. On a host that tells case apart, Read("Empty/Copy.txt") therefore also proves under
    // which spelling the file is stored.
    std::string Read(const char* relative) {
        return mxbtest::ReadHostFile(device_.Root() / relative);
    }

    // Root() is what device paths can reach. Folder() is one level above it and holds device.db
    // and protect.key, which is why the tests use "\\..\\" to try to get at them.
    mxbtest::TempDevice device_;
};

TEST_F(Files, DevicePathsMapBelowTheRootWithoutRegardToCase) {
    // The table covers both directions of the rule: names that exist take the host's spelling,
    // names that do not exist keep the caller's, and a path with a refused part yields nothing at
    // all instead of a shortened path.
    struct Case {
        const wchar_t* path;
        const char* host;  // below D/root; nullptr: refused
        const char* why;
    } cases[] = {
        {L"\\", "", "the root itself"},
        {L"\\my documents\\ring.wav", "My Documents/Ring.WAV",
         "existing names are found in any case"},
        {L"\\MY DOCUMENTS\\New File.TXT", "My Documents/New File.TXT", "a new name keeps its case"},
        {L"\\Nowhere\\Deeper\\x", "Nowhere/Deeper/x", "missing folders as given"},
        {L"my documents", "My Documents", "no leading backslash: from the root as well"},
        {L"\\My Documents\\..\\..\\etc", nullptr, "\"..\" would leave the root"},
        {L"\\My Documents\\.\\Ring.WAV", "My Documents/Ring.WAV", "\".\" is the folder itself"},
        {L"\\My Documents\\.", "My Documents", "also at the end"},
        {L"\\My Documents\\\\Ring.WAV", nullptr, "an empty name between backslashes"},
        {L"\\My Documents\\", nullptr, "a trailing backslash"},
        {L"\\My Documents/Ring.WAV", nullptr, "\"/\" inside a name"},
        {L"/etc/passwd", nullptr, "a host path"},
        {L"C:\\Windows", nullptr, "a drive letter"},
        {L"", nullptr, "no path at all"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        auto host = platform::HostPath(c.path);
        // A refused path has no value to compare, so the case ends here, before the dereference
        // below.
        if (!c.host) {
            EXPECT_FALSE(host);
            continue;
        }
        ASSERT_TRUE(host);
        // The root is compared without appending the empty name: root / "" ends in a separator and
        // is not equal to root as a path.
        EXPECT_EQ(*host, std::string(c.host).empty() ? device_.Root() : device_.Root() / c.host);
    }
    // The way back, from a host path to a device path; the root itself becomes a single backslash.
    EXPECT_EQ(platform::DevicePath(device_.Root() / "My Documents" / "Ring.WAV"),
              L"\\My Documents\\Ring.WAV");
    EXPECT_EQ(platform::DevicePath(device_.Root()), L"\\");
    // Neither "a" nor "b" exists, so the ".." has to be resolved from the text of the path: a/../b
    // becomes \b.
    EXPECT_EQ(platform::DevicePath(device_.Root() / "a" / ".." / "b"), L"\\b");
    EXPECT_FALSE(platform::DevicePath(device_.Folder() / "device.db"))
        << "beside the root is outside it";
    // D/rootx begins with the same characters as D/root but is a sibling of it. A plain comparison
    // of string prefixes would take it for a path inside the device.
    EXPECT_FALSE(platform::DevicePath(device_.Root() / ".." / "rootx"));
}

// A path that climbs out gives the same error as a folder that does not exist, so a caller needs
// no extra case for it. After a refused write, copy or delete, the host folder that ".." would
// have led to is checked as well, since a FALSE alone does not show that nothing happened.
TEST_F(Files, RefusedPathsFailAsMissingOnes) {
    const wchar_t* refused = L"\\..\\device.db";
    // Clears what an earlier call may have left, so the code checked below must come from this
    // call.
    SetLastError(0);
    EXPECT_EQ(GetFileAttributesW(refused), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    EXPECT_FALSE(platform::ReadDeviceFile(refused));
    EXPECT_FALSE(platform::WriteDeviceFile(L"\\..\\planted", "x"));
    EXPECT_FALSE(fs::exists(device_.Folder() / "planted"));
    EXPECT_FALSE(CopyFileW(L"\\My Documents\\notes.txt", L"\\..\\copied", FALSE));
    EXPECT_FALSE(fs::exists(device_.Folder() / "copied"));
    // protect.key really exists one level above the root, so a delete that followed the ".." would
    // succeed and be noticed on the next line.
    EXPECT_FALSE(DeleteFileW(L"\\..\\protect.key"));
    EXPECT_TRUE(fs::exists(device_.Folder() / "protect.key"));
    WIN32_FIND_DATAW data;
    EXPECT_EQ(FindFirstFileW(L"\\..\\*", &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

// Runs a whole search and returns the names in the order they came, unsorted, so that comparing
// the result also checks the order. A folder gets a "/" at its end if its attributes are exactly
// FILE_ATTRIBUTE_DIRECTORY; with a further flag set it would be listed like a file. If the search
// cannot start, the list is empty and *error tells why; otherwise *error is ERROR_SUCCESS.
std::vector<std::wstring> Found(const wchar_t* pattern, DWORD* error = nullptr) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(pattern, &data);
    if (find == INVALID_HANDLE_VALUE) {
        if (error)
            *error = GetLastError();
        return names;
    }
    // FindFirstFileW has already filled in the first entry, so it is taken before the first
    // FindNextFileW.
    do {
        names.push_back(std::wstring(data.cFileName) +
                        (data.dwFileAttributes == FILE_ATTRIBUTE_DIRECTORY ? L"/" : L""));
    } while (FindNextFileW(find, &data));
    // FindNextFileW returns FALSE both at the end and on a failure; this code tells a complete
    // listing from one that broke off. It is read before FindClose, which could change it.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    EXPECT_TRUE(FindClose(find));
    if (error)
        *error = ERROR_SUCCESS;
    return names;
}

TEST_F(Files, SearchesMatchWithoutCaseAndComeSortedByName) {
    // These names make the order and the patterns telling. Sorted by bytes, Beta.WAV would come
    // before beep.wav and NoDot before newmail.wav, because capitals come first there; the
    // expected lists have them the other way round. a.wav.txt has two dots, and "*.TXT" must match
    // it by its last part.
    mxbtest::WriteHostFile(device_.Root() / "Windows" / "Beta.WAV", "b");
    mxbtest::WriteHostFile(device_.Root() / "Windows" / "a.wav.txt", "a");
    mxbtest::WriteHostFile(device_.Root() / "Windows" / "NoDot", "n");
    // An existing folder without a match ends in ERROR_NO_MORE_FILES, while a folder that is
    // missing, or is really a file, ends in ERROR_PATH_NOT_FOUND. In "?ee?.wav" each "?" stands
    // for one character, so b and p complete beep.wav.
    struct Case {
        const wchar_t* pattern;
        std::vector<std::wstring> names;  // folders end in "/"
        DWORD error;
    } cases[] = {
        {L"\\*.*", {L"Empty/", L"My Documents/", L"Program Files/", L"Windows/"}, ERROR_SUCCESS},
        {L"*", {L"Empty/", L"My Documents/", L"Program Files/", L"Windows/"}, ERROR_SUCCESS},
        {L"\\windows\\?ee?.wav", {L"beep.wav"}, ERROR_SUCCESS},
        {L"\\Windows\\b*.wav", {L"beep.wav", L"Beta.WAV"}, ERROR_SUCCESS},
        {L"\\WINDOWS\\*.TXT", {L"a.wav.txt"}, ERROR_SUCCESS},
        {L"\\Windows\\N*.*",
         {L"newmail.wav", L"NoDot", L"notify.wav"},
         ERROR_SUCCESS},  // "*.*" takes NoDot
        {L"\\Windows\\RINGS", {L"Rings/"}, ERROR_SUCCESS},
        {L"\\Empty\\*.*", {}, ERROR_NO_MORE_FILES},  // an empty folder, as the phone answers
        {L"\\Windows\\*.mid", {}, ERROR_NO_MORE_FILES},
        {L"\\Missing\\*.*", {}, ERROR_PATH_NOT_FOUND},
        {L"\\Windows\\beep.wav\\*", {}, ERROR_PATH_NOT_FOUND},  // a file is no folder
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(platform::ToUtf8(c.pattern));
        // A value that no case expects, so a search that left the error unset could not pass by
        // chance.
        DWORD error = 0xDEAD;
        EXPECT_EQ(Found(c.pattern, &error), c.names);
        EXPECT_EQ(error, c.error);
    }
    WIN32_FIND_DATAW data;
    // A pattern without wildcards finds the one entry of that name, in any case, and the next step
    // ends the search.
    HANDLE find = FindFirstFileW(L"\\My Documents\\ring.wav", &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_EQ(data.nFileSizeLow, 4u);
    // A FILETIME counts steps of 100 nanoseconds from 1601, and its high half grows by one about
    // every seven minutes, so zero there would mean that the time was not filled in.
    EXPECT_NE(data.ftLastWriteTime.dwHighDateTime, 0u);
    EXPECT_FALSE(FindNextFileW(find, &data));
    EXPECT_TRUE(FindClose(find));
    EXPECT_FALSE(FindClose(find)) << "closed already";
}

TEST_F(Files, CopyReplacesOnlyWhenAsked) {
    // The last argument is "fail if it exists": TRUE protects an existing target and FALSE
    // replaces it. There is no target yet, so TRUE succeeds here.
    EXPECT_TRUE(CopyFileW(L"\\my documents\\NOTES.TXT", L"\\Empty\\Copy.txt", TRUE));
    EXPECT_EQ(Read("Empty/Copy.txt"), "notes");
    SetLastError(0);
    // copy.TXT has to be recognised as the Copy.txt made above. If the two counted as different
    // names, this copy would succeed and leave two files.
    EXPECT_FALSE(CopyFileW(L"\\My Documents\\Ring.WAV", L"\\empty\\copy.TXT", TRUE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
    EXPECT_EQ(Read("Empty/Copy.txt"), "notes");
    EXPECT_TRUE(CopyFileW(L"\\My Documents\\Ring.WAV", L"\\empty\\copy.TXT", FALSE));
    EXPECT_EQ(Read("Empty/Copy.txt"), "ring") << "replaced under its existing name";
    EXPECT_FALSE(fs::exists(device_.Root() / "Empty" / "copy.TXT"));

    // The error tells which part was missing: the last name of the source gives
    // ERROR_FILE_NOT_FOUND, and a folder on the way, in the source or the target, gives
    // ERROR_PATH_NOT_FOUND. A folder in place of a file, on either side, gives
    // ERROR_ACCESS_DENIED.
    struct Case {
        const wchar_t* from;
        const wchar_t* to;
        DWORD error;
        const char* why;
    } cases[] = {
        {L"\\Nothing.txt", L"\\Empty\\x", ERROR_FILE_NOT_FOUND, "no source"},
        {L"\\Nowhere\\Nothing.txt", L"\\Empty\\x", ERROR_PATH_NOT_FOUND, "no source folder"},
        {L"\\My Documents\\notes.txt", L"\\Nowhere\\x", ERROR_PATH_NOT_FOUND, "no target folder"},
        {L"\\My Documents\\notes.txt", L"\\Empty", ERROR_ACCESS_DENIED,
         "a folder is no file to replace"},
        {L"\\Empty", L"\\Empty\\x", ERROR_ACCESS_DENIED, "a folder is not copied"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        SetLastError(0);
        // Passes FALSE, so an existing target is not in itself a reason to refuse, and the failure
        // has to come from what the case describes.
        EXPECT_FALSE(CopyFileW(c.from, c.to, FALSE));
        EXPECT_EQ(GetLastError(), c.error);
    }
}

TEST_F(Files, AFileCopiedOntoItselfStaysAsItIs) {
    struct stat before;
    ASSERT_EQ(stat((device_.Root() / "My Documents" / "notes.txt").c_str(), &before), 0);
    // The second spelling differs from the source in case alone, so comparing the two path strings
    // would not reveal that they name one file.
    for (const wchar_t* spelling : {L"\\My Documents\\notes.txt", L"\\MY DOCUMENTS\\Notes.TXT"}) {
        SCOPED_TRACE(platform::ToUtf8(spelling));
        SetLastError(0);
        EXPECT_FALSE(CopyFileW(L"\\my documents\\notes.txt", spelling, FALSE));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
        EXPECT_EQ(Read("My Documents/notes.txt"), "notes");
        struct stat after;
        ASSERT_EQ(stat((device_.Root() / "My Documents" / "notes.txt").c_str(), &after), 0);
        // The content would look the same if the file had been copied to a temporary file and
        // renamed over itself, but the inode number would be a new one.
        EXPECT_EQ(after.st_ino, before.st_ino) << "not rewritten either";
    }
}

// Whoever runs the device, the superuser included, a file or folder without write bits is
// read-only, as a write-protected card is on the phone.
TEST_F(Files, ReadOnlyFilesAndFoldersRefuseEveryChange) {
    // The folder and its file are made first and the write bits are taken away last; with mode
    // 0555 on the folder, an ordinary user could no longer create kept.txt in it.
    fs::create_directories(device_.Root() / "Locked");
    mxbtest::WriteHostFile(device_.Root() / "Locked" / "kept.txt", "kept");
    mxbtest::WriteHostFile(device_.Root() / "My Documents" / "fixed.txt", "fixed");
    chmod((device_.Root() / "My Documents" / "fixed.txt").c_str(), 0444);
    chmod((device_.Root() / "Locked").c_str(), 0555);
    // Both sources of refusal are covered: the folder's missing write bits stop names from being
    // added or removed, even for kept.txt, which is writable itself, and the file's own missing
    // bits stop it from being replaced or deleted in a folder that is writable.
    struct Case {
        const char* why;
        std::function<BOOL()> change;
    } cases[] = {
        {"a copy into the folder",
         [] { return CopyFileW(L"\\My Documents\\notes.txt", L"\\Locked\\new.txt", FALSE); }},
        {"a copy over a file in it",
         [] { return CopyFileW(L"\\My Documents\\notes.txt", L"\\Locked\\kept.txt", FALSE); }},
        {"a copy over the read-only file",
         [] {
             return CopyFileW(L"\\My Documents\\notes.txt", L"\\My Documents\\fixed.txt", FALSE);
         }},
        {"a replacement of the file",
         [] { return platform::WriteDeviceFile(L"\\My Documents\\fixed.txt", "changed"); }},
        {"a new file in the folder",
         [] { return platform::WriteDeviceFile(L"\\Locked\\new.txt", "new"); }},
        {"a folder in it", [] { return CreateDirectoryW(L"\\Locked\\Inner", nullptr); }},
        {"a move out of it", [] { return MoveFileW(L"\\Locked\\kept.txt", L"\\Empty\\kept.txt"); }},
        {"a move into it",
         [] { return MoveFileW(L"\\My Documents\\notes.txt", L"\\Locked\\notes.txt"); }},
        {"deleting a file in it", [] { return DeleteFileW(L"\\Locked\\kept.txt"); }},
        {"deleting the read-only file", [] { return DeleteFileW(L"\\My Documents\\fixed.txt"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        SetLastError(0);
        EXPECT_FALSE(c.change());
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    }
    // Contents and listing together show that the refused changes had no partial effect: a
    // new.txt, an Inner or a notes.txt would appear in the listing, and a finished move or delete
    // would remove kept.txt from it.
    EXPECT_EQ(Read("Locked/kept.txt"), "kept");
    EXPECT_EQ(Read("My Documents/fixed.txt"), "fixed");
    EXPECT_EQ(Found(L"\\Locked\\*"), std::vector<std::wstring>{L"kept.txt"});
    EXPECT_EQ(GetFileAttributesW(L"\\My Documents\\fixed.txt"),
              FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY);
    // Gives the write bits back, because an ordinary user cannot remove entries from a folder
    // without them and the device could not be cleared away.
    chmod((device_.Root() / "Locked").c_str(), 0755);
}

// Copies a file while the process may write no more than a few bytes to any file: the disk that
// fills up in the middle of a copy.
MXB_CHILD_TASK(CopyOnAFullDisk) {
    // The device is opened first: its database may write more than the limit.
    if (!platform::HostPath(L"\\"))
        return 4;
    // By default SIGXFSZ ends the process that writes beyond the limit. Ignored, it lets the write
    // fail with an error instead, which the copy can then report.
    signal(SIGXFSZ, SIG_IGN);
    // Sets the soft and the hard limit to 1000 bytes for a file. An ordinary process cannot raise
    // a hard limit again, which is one reason why this runs in a child and not in the test
    // process.
    const rlimit limit{1000, 1000};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
        return 3;
    const BOOL copied = CopyFileW(platform::FromUtf8(args.at(0)).c_str(),
                                  platform::FromUtf8(args.at(1)).c_str(), FALSE);
    // The exit status tells the outcomes apart: 0 is the expected disk-full error, 1 a copy that
    // succeeded, 2 another error, 3 a limit that could not be set and 4 a device that did not
    // open.
    if (copied)
        return 1;
    return GetLastError() == static_cast<DWORD>(ERROR_DISK_FULL) ? 0 : 2;
}

TEST_F(Files, ACopyThatTheDiskCutsShortLeavesTheTargetAsItWas) {
    // 8000 bytes against the child's limit of 1000, so the copy has to break off part of the way
    // through.
    mxbtest::WriteHostFile(device_.Root() / "My Documents" / "large.txt", std::string(8000, 'L'));
    pid_t child = mxbtest::StartChild("CopyOnAFullDisk",
                                      {"\\My Documents\\large.txt", "\\My Documents\\notes.txt"});
    EXPECT_EQ(mxbtest::WaitChild(child), 0) << "the copy fails with ERROR_DISK_FULL";
    EXPECT_EQ(Read("My Documents/notes.txt"), "notes") << "whole, as it was";
    EXPECT_EQ(
        Found(L"\\My Documents\\*"),
        (std::vector<std::wstring>{L"large.txt", L"My Ringtones/", L"notes.txt", L"Ring.WAV"}))
        << "nothing half-written is left beside it";
    // Looks at the host folder itself, since names beginning with ".~" may be absent from a device
    // search. rfind with position 0 tests the beginning of the name alone, and npos means that it
    // does not begin so.
    for (const auto& entry : fs::directory_iterator(device_.Root() / "My Documents"))
        EXPECT_EQ(entry.path().filename().string().rfind(".~", 0), std::string::npos);
}

TEST_F(Files, MoveNeverReplaces) {
    EXPECT_TRUE(MoveFileW(L"\\My Documents\\notes.txt", L"\\Empty\\Moved.txt"));
    EXPECT_EQ(Read("Empty/Moved.txt"), "notes");
    EXPECT_FALSE(fs::exists(device_.Root() / "My Documents" / "notes.txt"));
    SetLastError(0);
    // The target is spelled in another case than Moved.txt and still counts as taken. Both files
    // are read afterwards, because a refused move must leave the source in place too.
    EXPECT_FALSE(MoveFileW(L"\\My Documents\\Ring.WAV", L"\\empty\\MOVED.TXT"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(Read("Empty/Moved.txt"), "notes");
    EXPECT_EQ(Read("My Documents/Ring.WAV"), "ring");

    // Looked up without regard to case, the target is the source itself. That must not count as an
    // existing target, or a name's case could not be changed; the listing then shows the new
    // spelling.
    EXPECT_TRUE(MoveFileW(L"\\Empty\\Moved.txt", L"\\Empty\\MOVED.txt")) << "a change of case only";
    EXPECT_EQ(Found(L"\\Empty\\*"), std::vector<std::wstring>{L"MOVED.txt"});
    // From here on Empty is gone and its content lies below Full.
    EXPECT_TRUE(MoveFileW(L"\\Empty", L"\\Full")) << "folders move too";
    EXPECT_EQ(Read("Full/MOVED.txt"), "notes");
    SetLastError(0);
    EXPECT_FALSE(MoveFileW(L"\\Gone.txt", L"\\Here.txt"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(Files, FoldersAndDeletes) {
    // The cases run in order and build on each other: the first makes Made, which keeps Empty from
    // being removed until Made itself is removed, and Ring.WAV is deleted once before its absence
    // is tested. Moving or dropping a row changes what the later ones find. The field op is a
    // plain function pointer, so the lambdas cannot capture anything; they supply the second
    // argument of CreateDirectoryW.
    struct Case {
        BOOL (*op)(LPCWSTR);
        const wchar_t* path;
        bool ok;
        DWORD error;
        const char* why;
    } cases[] = {
        {[](LPCWSTR p) { return CreateDirectoryW(p, nullptr); }, L"\\Empty\\Made", true, 0,
         "a new folder"},
        {[](LPCWSTR p) { return CreateDirectoryW(p, nullptr); }, L"\\EMPTY\\made", false,
         ERROR_ALREADY_EXISTS, "it exists, in any case"},
        {[](LPCWSTR p) { return CreateDirectoryW(p, nullptr); }, L"\\My Documents\\Ring.WAV", false,
         ERROR_ALREADY_EXISTS, "a file of that name"},
        {[](LPCWSTR p) { return CreateDirectoryW(p, nullptr); }, L"\\No\\Parent", false,
         ERROR_PATH_NOT_FOUND, "parents are not made"},
        {RemoveDirectoryW, L"\\Empty", false, ERROR_DIR_NOT_EMPTY, "it holds Made"},
        {RemoveDirectoryW, L"\\My Documents\\Ring.WAV", false, ERROR_DIRECTORY,
         "a file is no folder"},
        {RemoveDirectoryW, L"\\", false, ERROR_ACCESS_DENIED, "the root stays"},
        {RemoveDirectoryW, L"\\Empty\\Made", true, 0, "an empty folder goes"},
        {DeleteFileW, L"\\Empty", false, ERROR_ACCESS_DENIED, "a folder is not deleted as a file"},
        {DeleteFileW, L"\\my documents\\RING.wav", true, 0, "found in any case"},
        {DeleteFileW, L"\\My Documents\\Ring.WAV", false, ERROR_FILE_NOT_FOUND, "gone already"},
        {DeleteFileW, L"\\No\\Such.txt", false, ERROR_PATH_NOT_FOUND, "no such folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        SetLastError(0);
        // Compares with TRUE itself, so another non-zero result would not count as success.
        EXPECT_EQ(c.op(c.path) == TRUE, c.ok);
        // The error code is checked for failures alone; the 0 in the successful rows is a filler.
        if (!c.ok) {
            EXPECT_EQ(GetLastError(), c.error);
        }
    }
    EXPECT_EQ(GetFileAttributesW(L"\\Empty"), FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(GetFileAttributesW(L"\\my documents\\notes.TXT"), FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_EQ(GetFileAttributesW(L"\\"), FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(GetFileAttributesW(L"\\My Documents\\Ring.WAV"), INVALID_FILE_ATTRIBUTES);
    // The last row of the table left ERROR_PATH_NOT_FOUND, so this code can only come from the
    // attribute query just above.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(Files, WholeFilesAreReadAndReplaced) {
    EXPECT_EQ(platform::ReadDeviceFile(L"\\MY DOCUMENTS\\ring.wav"), "ring");
    ASSERT_TRUE(platform::WriteDeviceFile(L"\\my documents\\RING.WAV", "a longer ring"));
    EXPECT_EQ(Read("My Documents/Ring.WAV"), "a longer ring")
        << "the existing host name keeps its case";
    EXPECT_EQ(Found(L"\\My Documents\\*"),
              (std::vector<std::wstring>{L"My Ringtones/", L"notes.txt", L"Ring.WAV"}))
        << "no file is left beside it";
    // Empty content still makes a file, and reading it gives an empty string, which differs from
    // the missing result that a failed read gives.
    ASSERT_TRUE(platform::WriteDeviceFile(L"\\Empty\\New.TXT", ""));
    EXPECT_TRUE(fs::exists(device_.Root() / "Empty" / "New.TXT"));
    EXPECT_EQ(platform::ReadDeviceFile(L"\\Empty\\new.txt"), "");

    SetLastError(0);
    EXPECT_FALSE(platform::ReadDeviceFile(L"\\Empty\\Missing.txt"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // A folder exists but is no file, so reading or replacing it gives ERROR_ACCESS_DENIED and not
    // the error for a missing name.
    EXPECT_FALSE(platform::ReadDeviceFile(L"\\Empty"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(platform::WriteDeviceFile(L"\\Empty", "x"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    // A folder that cannot be written (here: below a file, which stops even root) fails cleanly.
    EXPECT_FALSE(platform::WriteDeviceFile(L"\\My Documents\\notes.txt\\inner.txt", "x"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    EXPECT_FALSE(platform::WriteDeviceFile(L"\\Nowhere\\x.txt", "x"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

// A replacement taken back: the kept content comes back whole, but never over a later
// replacement, and its second name is neither listed nor left behind.
TEST_F(Files, AKeptFileComesBackInPlaceOfItsReplacementOnly) {
    const std::wstring path = L"\\My Documents\\notes.txt";
    {
        // The order matters: Keep takes hold of the old content while it is still in place, the
        // write replaces it, and Replaced() then marks that write as the one that PutBack() may
        // undo.
        std::optional<platform::KeptFile> kept = platform::KeptFile::Keep(path);
        ASSERT_TRUE(kept);
        ASSERT_TRUE(platform::WriteDeviceFile(path, "replaced"));
        kept->Replaced();
        EXPECT_EQ(Found(L"\\My Documents\\*"),
                  (std::vector<std::wstring>{L"My Ringtones/", L"notes.txt", L"Ring.WAV"}))
            << "the kept content has no name of its own";
        EXPECT_TRUE(kept->PutBack());
        EXPECT_EQ(Read("My Documents/notes.txt"), "notes");
    }
    {
        std::optional<platform::KeptFile> kept = platform::KeptFile::Keep(path);
        ASSERT_TRUE(kept);
        ASSERT_TRUE(platform::WriteDeviceFile(path, "ours"));
        kept->Replaced();
        // This write comes after Replaced(), so it stands for a change by someone else. PutBack()
        // must notice it and give way, or it would wipe out newer content.
        ASSERT_TRUE(platform::WriteDeviceFile(path, "another process's"));
        EXPECT_FALSE(kept->PutBack()) << "a later replacement stays";
        EXPECT_EQ(Read("My Documents/notes.txt"), "another process's");
    }
    EXPECT_FALSE(platform::KeptFile::Keep(L"\\My Documents\\missing.txt"));
    // Both kept objects went out of scope with their blocks, one after a successful PutBack() and
    // one after a refused one; neither may leave its second name in the host folder.
    for (const auto& entry : fs::directory_iterator(device_.Root() / "My Documents"))
        EXPECT_EQ(entry.path().filename().string().rfind(".~", 0), std::string::npos)
            << "the kept name goes with its object";
}

// Symbolic links inside the device: those that stay below D/root are the place they lead to,
// those that leave it are refused as a path outside the device is, and a link itself can still
// be deleted.
TEST_F(Files, LinksThatLeaveTheRootAreRefused) {
    // Stands beside the device's folder, so it is outside both Root() and Folder().
    const fs::path outside = device_.Folder().parent_path() / "host";
    fs::create_directories(outside);
    mxbtest::WriteHostFile(outside / "secret.txt", "host file");
    const fs::path root = device_.Root();
    fs::create_directory_symlink(outside, root / "Out");
    fs::create_symlink(outside / "secret.txt", root / "OutFile");
    // A relative link starts from the folder that holds it: from D/root/My Documents, "../.."
    // leads to D, and Up\device.db would be the device's own database.
    fs::create_directory_symlink("../..", root / "My Documents" / "Up");
    fs::create_symlink("Loop", root / "Loop");
    fs::create_directory_symlink("My Documents", root / "Inside");
    fs::create_directory_symlink(root / "My Documents", root / "AbsoluteInside");
    // Chain leads to Inside and from there to My Documents, while ChainOut leads to OutFile and
    // from there to the host. Judging by the first step alone would accept ChainOut, since OutFile
    // lies in the root.
    fs::create_directory_symlink("Inside", root / "Chain");
    fs::create_symlink("OutFile", root / "ChainOut");
    // The target does not exist yet; the write through this link further down has to create it.
    fs::create_symlink("Empty/new.txt", root / "Dangling");
    struct Case {
        const wchar_t* path;
        const char* reads;  // nullptr: refused
        const char* why;
    } cases[] = {
        {L"\\Out\\secret.txt", nullptr, "a folder link to a host folder"},
        {L"\\OutFile", nullptr, "a file link to a host file"},
        {L"\\My Documents\\Up\\device.db", nullptr, "a relative link up and out"},
        {L"\\Loop", nullptr, "a link that leads to itself"},
        {L"\\ChainOut", nullptr, "a link to a link that leaves"},
        {L"\\Inside\\ring.wav", "ring", "a relative link that stays inside"},
        {L"\\AbsoluteInside\\Ring.WAV", "ring", "an absolute link into the root"},
        {L"\\Chain\\notes.txt", "notes", "a link to a link inside"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        SetLastError(0);
        auto read = platform::ReadDeviceFile(c.path);
        // A refused link is tried by reading, writing, asking for attributes and copying, so that
        // no single call can get through where the others do not.
        if (!c.reads) {
            EXPECT_FALSE(read);
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
            EXPECT_FALSE(platform::WriteDeviceFile(c.path, "planted"));
            EXPECT_EQ(GetFileAttributesW(c.path), INVALID_FILE_ATTRIBUTES);
            EXPECT_FALSE(CopyFileW(L"\\My Documents\\notes.txt", c.path, FALSE));
            continue;
        }
        EXPECT_EQ(read, c.reads);
        EXPECT_NE(GetFileAttributesW(c.path), INVALID_FILE_ATTRIBUTES);
    }
    // Here the last name does not exist yet, so it is the folder above it that has to be
    // recognised as leading out.
    EXPECT_FALSE(platform::WriteDeviceFile(L"\\Out\\new.txt", "planted"));
    EXPECT_FALSE(CreateDirectoryW(L"\\Out\\Made", nullptr));
    WIN32_FIND_DATAW data;
    EXPECT_EQ(FindFirstFileW(L"\\Out\\*", &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(mxbtest::ReadHostFile(outside / "secret.txt"), "host file");
    // Exactly one entry, the file written at the start: neither new.txt nor Made has arrived in
    // the host folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(outside), fs::directory_iterator()), 1);

    ASSERT_TRUE(platform::WriteDeviceFile(L"\\Inside\\Written.txt", "through a link"));
    EXPECT_EQ(Read("My Documents/Written.txt"), "through a link");
    ASSERT_TRUE(platform::WriteDeviceFile(L"\\Dangling", "made where it points"));
    EXPECT_EQ(Read("Empty/new.txt"), "made where it points");
    // The link has to survive the write. Renaming a temporary file over the link's own name would
    // have put a plain file in its place and left Empty/new.txt unmade.
    EXPECT_TRUE(fs::is_symlink(root / "Dangling"));
    EXPECT_TRUE(DeleteFileW(L"\\OutFile")) << "the link itself goes, not what it points to";
    EXPECT_FALSE(fs::is_symlink(root / "OutFile"));
    // Moving, like deleting, works on the link and not on its target, so it is allowed even for a
    // link that leads out.
    EXPECT_TRUE(MoveFileW(L"\\Out", L"\\Moved"));
    EXPECT_TRUE(fs::is_symlink(root / "Moved"));
    EXPECT_EQ(mxbtest::ReadHostFile(outside / "secret.txt"), "host file");
}

// A path is checked at every access: a folder that a process has already read through and that
// is then replaced by a link leading out of the device is refused from then on, and one replaced
// by a link that stays inside leads where that link does.
TEST_F(Files, AFolderReplacedByALinkIsCheckedAgainAtTheNextAccess) {
    // Docs/notes.txt exists in three places with three contents, so a read after each swap tells
    // which folder it really reached.
    const fs::path outside = device_.Folder().parent_path() / "host";
    fs::create_directories(outside / "Docs");
    mxbtest::WriteHostFile(outside / "Docs" / "notes.txt", "host notes");
    const fs::path root = device_.Root();
    fs::create_directories(root / "Kept" / "Docs");
    mxbtest::WriteHostFile(root / "Kept" / "Docs" / "notes.txt", "kept notes");
    fs::create_directories(root / "Other" / "Docs");
    mxbtest::WriteHostFile(root / "Other" / "Docs" / "notes.txt", "other notes");

    // The first read gives the process the chance to remember where the folder is; a remembered
    // answer would be wrong after the swap below.
    EXPECT_EQ(platform::ReadDeviceFile(L"\\Kept\\Docs\\notes.txt"), "kept notes");
    fs::rename(root / "Kept", root / "Was Kept");
    fs::create_directory_symlink(outside, root / "Kept");
    SetLastError(0);
    EXPECT_FALSE(platform::ReadDeviceFile(L"\\Kept\\Docs\\notes.txt"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    EXPECT_FALSE(platform::WriteDeviceFile(L"\\Kept\\Docs\\notes.txt", "planted"));
    EXPECT_EQ(mxbtest::ReadHostFile(outside / "Docs" / "notes.txt"), "host notes");

    // Removes the link and not the host folder behind it. The new link is relative and leads to
    // Other within the root, so the same device path works again with other content.
    fs::remove(root / "Kept");
    fs::create_directory_symlink("Other", root / "Kept");
    EXPECT_EQ(platform::ReadDeviceFile(L"\\Kept\\Docs\\notes.txt"), "other notes");
}

// Replaces one file over and over with a long and a short content.
MXB_CHILD_TASK(FileReplacer) {
    // The arguments are the device path in UTF-8 and the number of rounds. Even rounds write
    // "short" and odd rounds 20000 letters, so two neighbouring versions differ in length and a
    // mixture of them can be recognised.
    const std::wstring path = platform::FromUtf8(args.at(0));
    const int count = std::stoi(args.at(1));
    for (int i = 0; i < count; ++i)
        if (!platform::WriteDeviceFile(path,
                                       i % 2 ? std::string(20000, 'L') : std::string("short")))
            return 1;
    return 0;
}

TEST_F(Files, AReaderNeverSeesAPartOfAReplacement) {
    // Written before the child starts, so the file exists from the reader's first look on.
    ASSERT_TRUE(platform::WriteDeviceFile(L"\\Empty\\Shared.txt", "short"));
    pid_t writer = mxbtest::StartChild("FileReplacer", {"\\Empty\\Shared.txt", "400"});
    int reads = 0;
    int status = 0;
    // With WNOHANG, waitpid gives 0 while the writer is still running; once it has ended, the call
    // collects it and fills in status for the checks below.
    while (waitpid(writer, &status, WNOHANG) == 0) {
        auto content = platform::ReadDeviceFile(L"\\Empty\\Shared.txt");
        ASSERT_TRUE(content);
        // One of the two whole contents must come back. An empty string, or a run of letters
        // shorter than 20000, would be a replacement caught halfway.
        ASSERT_TRUE(*content == "short" || *content == std::string(20000, 'L'))
            << content->size() << " bytes";
        ++reads;
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // If the writer had finished before the first read, the loop would have checked nothing and
    // the test would prove nothing.
    EXPECT_GT(reads, 0);
    EXPECT_EQ(Found(L"\\Empty\\*"), std::vector<std::wstring>{L"Shared.txt"});
}

// Stays until killed: a live process whose temporary file no one may remove.
MXB_CHILD_TASK(Sleeper) {
    // pause() returns after a signal has been handled, hence the loop around it.
    for (;;)
        pause();
}

// Reads the host folder directly to find temporary files by their prefix. The names are sorted
// because directory_iterator gives them in no fixed order.
std::vector<std::string> Temporaries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().starts_with(".~mxb."))
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Writers killed at random moments of their saves: what they leave behind goes with the next
// save in that folder, or when the device is opened for the device folder itself, but a live
// process's temporary file stays.
TEST_F(Files, KilledSavesLeaveNoTemporaryFilesForLong) {
    ASSERT_TRUE(platform::WriteDeviceFile(L"\\Empty\\Shared.txt", "short"));
    std::mt19937 random(std::random_device{}());
    pid_t dead = 0;
    // The counter hides the function kill inside the loop, so the call there needs its leading
    // "::".
    for (int kill = 0; kill < 30; ++kill) {
        dead = mxbtest::StartChild("FileReplacer", {"\\Empty\\Shared.txt", "100000"});
        // Waits between 2000 and 9999 microseconds. The child has 100000 replacements to do, so
        // the kill is meant to fall into the middle of its work, at another point in each round.
        std::this_thread::sleep_for(std::chrono::microseconds(2000 + random() % 8000));
        ::kill(dead, SIGKILL);
        int status = 0;
        // The child has to be collected, not just killed: until then its process number still
        // belongs to an existing process, and the leftover made for it below would not count as a
        // dead one's.
        ASSERT_EQ(waitpid(dead, &status, 0), dead);
    }
    // Leftovers as a crash leaves them, whether or not one of the kills above made any.
    pid_t live = mxbtest::StartChild("Sleeper", {});
    const fs::path folder = device_.Root() / "Empty";
    // A temporary's name holds its writer's process number after the prefix. The number of the
    // last killed child makes an abandoned file, that of the sleeper one still in use, and
    // ".~mxb.notapid" has no number to judge by and must therefore stay.
    const std::string ofTheDead = ".~mxb." + std::to_string(dead) + ".1";
    const std::string ofTheLiving = ".~mxb." + std::to_string(live) + ".1";
    mxbtest::WriteHostFile(folder / ofTheDead, "half");
    mxbtest::WriteHostFile(folder / ofTheLiving, "in flight");
    mxbtest::WriteHostFile(folder / ".~mxb.notapid", "not a temporary of ours");
    mxbtest::WriteHostFile(device_.Folder() / ofTheDead, "half a calendar");

    ASSERT_TRUE(platform::WriteDeviceFile(L"\\Empty\\Shared.txt", "after"));
    // The save has removed the dead writer's files from this folder. Digits sort before letters,
    // so the sleeper's file comes first.
    EXPECT_EQ(Temporaries(folder), (std::vector<std::string>{ofTheLiving, ".~mxb.notapid"}));
    EXPECT_EQ(platform::ReadDeviceFile(L"\\Empty\\Shared.txt"), "after");
    // No save has touched the device folder's own leftover; selecting the device anew and opening
    // it through Current() is what clears it.
    platform::Device::Select(device_.Folder());
    ASSERT_TRUE(platform::Device::Current());
    EXPECT_EQ(Temporaries(device_.Folder()), std::vector<std::string>{});
    ::kill(live, SIGKILL);
    // Collects the sleeper, which would otherwise remain as an ended but uncollected child of the
    // test process.
    waitpid(live, nullptr, 0);
}

}  // namespace
