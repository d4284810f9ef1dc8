// Conversions between the program's wide texts and the host's UTF-8, the case folding with which
// the device compares file, key and value names, and the splitting of a line into its fields.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

std::string ToUtf8(std::wstring_view text);
std::wstring FromUtf8(std::string_view text);

// Lower-cases the way the device compares names: every letter, not only ASCII.
std::wstring FoldCase(std::wstring_view text);
bool EqualsNoCase(std::wstring_view a, std::wstring_view b);

// The parts of a text between separators, empty ones included: "a\t\tb" is "a", "", "b".
std::vector<std::string_view> SplitText(std::string_view text, char separator);

}  // namespace platform
