// Writes the settings of one mode file into the device, category by category.
#pragma once

#include <string>

namespace apply {

// path: the mode file. A file that does not load applies nothing.
void ApplyMode(const std::wstring& path);

}  // namespace apply
