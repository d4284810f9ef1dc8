// What the program writes when it starts for the first time: its folders, the global settings
// file and the five modes Mute, Quiet, Normal, Loud and Soft.
#pragma once

#include <string>

#include "core/SettingsFile.h"

namespace core {

// The first-run texts, with LF line ends (saving writes CR LF).
std::wstring GlobalFirstRunText();
// The template of first-run mode 1 to 5, without notification sections.
std::wstring ModeTemplate(int modeNumber);

// Gives the document the first-run text that its file name names: the global text for a name
// containing "MXBPhone", else the template of the first of "MXBMode1" to "MXBMode5" that it
// contains, followed by a section for each notification kind of the device. Any other name
// leaves the text alone. The folders are not looked at: a program kept in a folder named
// "MXBPhone" or "MXBMode1" still gives each file its own text.
void FillDefaults(SettingsFile& document);

// Makes the three folders and, when the global settings file is missing or empty, writes it and
// those of the five first-run modes that are missing. A device that has its global file keeps
// whatever modes it has: a deleted mode stays deleted.
void EnsureFirstRunFiles();

}  // namespace core
