// Writes the settings of one mode file into the device, category by category.
#pragma once

#include <string>

#include "core/SettingsFile.h"

namespace apply {

// path: the mode file. A file that does not load applies nothing.
void ApplyMode(const std::wstring& path);
// The same with the mode file loaded (empty when it did not load).
void ApplyMode(const core::SettingsFile& mode);

}  // namespace apply
