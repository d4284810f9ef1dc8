// The sound files that the editor's lists offer (ring tones, notification sounds): the files of
// a folder that end in an extension.
#pragma once

#include <string>
#include <vector>

namespace editor {

// The names of the files that the pattern "<folder>\*<extension>" finds ("\windows", ".wav"),
// in the order the search gives them. Folders are left out, the first one found too: a folder
// is no sound to play. A folder that is missing or holds no such file gives none.
std::vector<std::wstring> FilesMatching(const std::wstring& folder, const std::wstring& extension);

}  // namespace editor
