/*
 * Walks one folder, without its subfolders, through a Win32 find handle and collects bare file
 * names, to which a caller must add the folder again.
 */
#include "editor/FileSearch.h"

#include "platform/files/Files.h"

namespace editor {

std::vector<std::wstring> FilesMatching(const std::wstring& folder, const std::wstring& extension) {
    std::vector<std::wstring> names;
    const std::wstring pattern = folder + L"\\*" + extension;
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW(pattern.c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    // The first find call has already filled the entry, so it is tested before the search moves
    // on.
    do {
        if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            names.emplace_back(entry.cFileName);
    } while (FindNextFileW(search, &entry));
    FindClose(search);
    return names;
}

}  // namespace editor
