// The SIM code of a mode never stands in a file in clear text: it is sealed with the device's
// data protection and stored as "sealed." followed by the sealed bytes in hexadecimal.
#pragma once

#include <string>
#include <string_view>

namespace core {

// The value to store for a code; "" for "". A code that cannot be sealed is not stored at all
// (the result is ""), never stored in clear.
std::wstring SealSimCode(std::wstring_view code);
// The code of a stored value. A value without the seal's mark is a code in clear text from a
// file written before sealing existed, and is the code itself. A marked value that does not
// unseal (changed, or sealed on another device) gives "": sending it to the SIM as a code would
// only use up one of its few attempts.
std::wstring UnsealSimCode(std::wstring_view stored);

}  // namespace core
