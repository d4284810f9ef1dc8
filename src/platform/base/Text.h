// Conversions between the program's wide texts and the host's UTF-8, and the case folding with
// which the device compares file, key and value names.
#pragma once

#include <string>
#include <string_view>

namespace platform {

std::string ToUtf8(std::wstring_view text);
std::wstring FromUtf8(std::string_view text);

// Lower-cases the way the device compares names: every letter, not only ASCII.
std::wstring FoldCase(std::wstring_view text);
bool EqualsNoCase(std::wstring_view a, std::wstring_view b);

}  // namespace platform
