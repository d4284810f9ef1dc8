// Where the Phone page's ring tones come from: the folder the phone's ring sound category
// names, and the sound files of it (and the WMA tones of \windows) as full paths.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace editor {

// The folder of a "Directory" value (HKCU\ControlPanel\SoundCategories\Ring), lower-cased: the
// value up to its last backslash. No value gives the Windows folder, and the Windows folder
// itself, in any letter case, stands for its Rings folder: "\Windows\Rings\" and
// "\WINDOWS\tone.wav" both give "\windows\rings", "\My Documents\" gives "\my documents".
std::wstring RingToneFolderOf(const std::optional<std::wstring>& directory);
// The folder of the device's "Directory" value, when it is a text.
std::wstring RingToneFolder();

// The full paths ("\windows\rings\Classic Ring.wav") of the WMA files of \windows, then the
// folder's WMA, WAV, MP3 and MIDI files, each search in its own order.
std::vector<std::wstring> RingToneFiles(const std::wstring& folder);

}  // namespace editor
