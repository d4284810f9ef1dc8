// Numbers in settings and on the command line are decimal text, read the way the C library
// reads them: leading white space and a sign allowed, reading stops at the first non-digit, no
// digits give 0.
#pragma once

#include <optional>
#include <string_view>

namespace core {

// nullopt when the number does not fit an int: such a number means nothing to any reader.
std::optional<int> ParseDecimal(std::wstring_view text);
// ParseDecimal, with numbers beyond an int held at its nearest limit.
int DecimalValue(std::wstring_view text);

}  // namespace core
