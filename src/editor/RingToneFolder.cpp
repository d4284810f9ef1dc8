/*
 * Reads the ring directory from the registry, reduces it to a folder by text rules that need no
 * registry access, and lists sound files by searching a folder once per extension.
 */
#include "editor/RingToneFolder.h"

#include "core/RegistryValues.h"
#include "editor/FileSearch.h"
#include "platform/base/Text.h"
#include "platform/registry/Registry.h"

using namespace core;

namespace editor {

std::wstring RingToneFolderOf(const std::optional<std::wstring>& directory) {
    std::wstring folder = L"\\windows";
    if (directory) {
        const std::size_t last = directory->rfind(L'\\');
        // Without a backslash, as in "tone.wav", the folder is empty, not the default.
        folder = last == std::wstring::npos ? std::wstring() : directory->substr(0, last);
    }
    folder = platform::FoldCase(folder);
    // The form with a trailing backslash remains when the value has two in a row, as in
    // "\Windows\\tone.wav".
    if (folder == L"\\windows" || folder == L"\\windows\\")
        return L"\\windows\\rings";
    return folder;
}

std::wstring RingToneFolder() {
    platform::UniqueKey key;
    std::optional<std::wstring> directory;
    DWORD type = REG_NONE;
    // The type is queried first, so a missing key, a missing value or another type leaves
    // directory unset and gives "\windows\rings".
    if (RegOpenKeyExW(HKEY_CURRENT_USER, L"\\ControlPanel\\SoundCategories\\Ring", 0,
                      KEY_QUERY_VALUE, key.Put()) == ERROR_SUCCESS &&
        RegQueryValueExW(key.Get(), L"Directory", nullptr, &type, nullptr, nullptr) ==
            ERROR_SUCCESS &&
        type == REG_SZ)
        directory = QueryTextValue(key.Get(), L"Directory");
    return RingToneFolderOf(directory);
}

std::vector<std::wstring> RingToneFiles(const std::wstring& folder) {
    const std::pair<std::wstring, const wchar_t*> searches[] = {
        {L"\\windows", L".wma"}, {folder, L".wma"}, {folder, L".wav"},
        {folder, L".mp3"},       {folder, L".mid"},
    };
    std::vector<std::wstring> paths;
    for (const auto& [searched, extension] : searches)
        for (const std::wstring& name : FilesMatching(searched, extension))
            paths.push_back(searched + L"\\" + name);
    return paths;
}

}  // namespace editor
