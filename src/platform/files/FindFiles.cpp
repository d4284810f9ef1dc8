// The phone's wildcard search of a folder: FindFirstFileW, FindNextFileW and FindClose.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/base/Handles.h"
#include "platform/base/Text.h"
#include "platform/files/DevicePaths.h"
#include "platform/files/Files.h"
#include "platform/files/FilesInternal.h"

using namespace platform;
using namespace platform::detail;

namespace fs = std::filesystem;

namespace {

// A FILETIME counts 100 ns ticks from 1601, so the Unix epoch is added as ticks, seconds are
// multiplied by 10,000,000 and nanoseconds divided by 100: one second after the epoch gives
// 116444736010000000.
FILETIME FromTimespec(const timespec& t) {
    constexpr std::int64_t kUnixEpoch = 116444736000000000LL;
    return MakeFileTime(
        static_cast<std::uint64_t>(kUnixEpoch + t.tv_sec * 10000000LL + t.tv_nsec / 100));
}

// "*" any run, "?" one character; both sides folded already.
bool Matches(std::wstring_view pattern, std::wstring_view name) {
    // star holds the place of the last "*" and resume the first name character it has not
    // swallowed. On a mismatch the search goes back there and lets the star take one more. "*ab"
    // against "aab" first takes "a", fails on the second "a", then restarts at n = 1 and matches.
    // Only the latest star is ever retried.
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
    // Stars left over match an empty run, so "ring*" takes "ring"; any other remainder means the
    // name was too short.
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

struct FoundEntry {
    std::wstring name;
    std::wstring folded;
    DWORD attributes;
    std::uint64_t size;
    FILETIME written;
    FILETIME accessed;
};

// A snapshot of the matches, taken whole by FindFirstFileW: files made or deleted later don't
// change a running search. next is the index of the entry to hand out next.
class FindSearch : public HandleObject {
  public:
    std::vector<FoundEntry> entries;
    std::size_t next = 0;
};

void Fill(const FoundEntry& entry, WIN32_FIND_DATAW* data) {
    std::memset(data, 0, sizeof *data);
    data->dwFileAttributes = entry.attributes;
    // No creation time is kept in the entry, so the last write time stands in for it.
    data->ftCreationTime = entry.written;
    data->ftLastWriteTime = entry.written;
    data->ftLastAccessTime = entry.accessed;
    // A size of 5 GiB (5368709120) gives high 1 and low 1073741824.
    data->nFileSizeHigh = static_cast<DWORD>(entry.size >> 32);
    data->nFileSizeLow = static_cast<DWORD>(entry.size & 0xFFFFFFFFu);
    // A longer name is cut to leave room for the closing null.
    std::size_t n = std::min<std::size_t>(entry.name.size(), MAX_PATH - 1);
    std::wmemcpy(data->cFileName, entry.name.data(), n);
    data->cFileName[n] = L'\0';
}

}  // namespace

HANDLE FindFirstFileW(LPCWSTR pattern, WIN32_FIND_DATAW* data) {
    if (!pattern || !data) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::wstring_view text = pattern;
    // "\My Documents\*.wav" splits into "\My Documents" and "*.wav"; "\*.exe" and "*.exe" both
    // search the root.
    std::size_t cut = text.rfind(L'\\');
    std::wstring folder =
        cut == std::wstring_view::npos || cut == 0 ? L"\\" : std::wstring(text.substr(0, cut));
    std::wstring name(cut == std::wstring_view::npos ? text : text.substr(cut + 1));
    auto host = HostPath(folder);
    // A pattern ending in "\" has no name to match, and "/" would be a separator on the host.
    if (!host || name.empty() || name.find(L'/') != std::wstring::npos) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    DIR* dir = opendir(host->c_str());
    if (!dir) {
        SetLastError(errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND
                                                         : ErrorFor(errno, *host));
        return INVALID_HANDLE_VALUE;
    }
    auto search = std::make_shared<FindSearch>();
    std::wstring folded = FoldCase(name);
    while (dirent* entry = readdir(dir)) {
        std::string_view raw = entry->d_name;
        if (raw == "." || raw == ".." || IsTemporaryName(raw))
            continue;
        FoundEntry found{FromUtf8(raw), {}, 0, 0, {}, {}};
        found.folded = FoldCase(found.name);
        if (!MatchesName(folded, found.folded))
            continue;
        struct stat st;
        fs::path full = *host / std::string(raw);
        // stat follows a link to what it leads to; lstat keeps a dangling link in the list with
        // its own status. An entry deleted since readdir fails both and is left out.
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
    // readdir gives no useful order. Host names that differ only in case fold alike, so the exact
    // name settles their order.
    std::sort(search->entries.begin(), search->entries.end(),
              [](const FoundEntry& a, const FoundEntry& b) {
                  return a.folded != b.folded ? a.folded < b.folded : a.name < b.name;
              });
    Fill(search->entries[0], data);
    // Entry 0 has just been handed out.
    search->next = 1;
    return NewHandle(search);
}

BOOL FindNextFileW(HANDLE find, WIN32_FIND_DATAW* data) {
    auto search = HandleAs<FindSearch>(find);
    if (!search || !data)
        return Fail(search ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    if (search->next >= search->entries.size())
        return Fail(ERROR_NO_MORE_FILES);
    Fill(search->entries[search->next++], data);
    return TRUE;
}

BOOL FindClose(HANDLE find) {
    // Checked first, so that a handle which isn't a search is not released here.
    if (!HandleAs<FindSearch>(find))
        return Fail(ERROR_INVALID_HANDLE);
    ReleaseHandle(find);
    return TRUE;
}
