// Where the program keeps its files. Every path starts at the program's folder (AppFolder), so
// the program and its modes move together.
#pragma once

#include <string>
#include <string_view>

namespace core {

// Modes are numbered from 1 to kModeCount, without gaps; mode n is the file MXBMode<n>.txt.
inline constexpr int kModeCount = 7;

std::wstring IconsFolder();     // "<AppFolder>\MXBIcons"
std::wstring ModesFolder();     // "<AppFolder>\MXBModes"
std::wstring LanguageFolder();  // "<AppFolder>\MXBLang"

// "<AppFolder>\MXBModes\MXBMode<n>.txt".
std::wstring ModeFilePath(int modeNumber);
// The mode file that a stored mode number names, such as "DefaultMode" or "SwitchMode". Only a
// plain decimal number names a mode file; any other text (empty, signed, with blanks or path
// characters) gives "<AppFolder>\MXBModes\MXBMode.txt", which names none, so a settings file
// can never make the program read a file elsewhere.
std::wstring ModeFilePathFromText(std::wstring_view modeNumber);
// "<AppFolder>\MXBModes\MXBPhone.txt".
std::wstring GlobalSettingsPath();
// "<AppFolder>\MXBLang\MXBLang.txt".
std::wstring LanguageFilePath();

}  // namespace core
