// The SIM codes that the SIM card has refused. Each wrong code uses one of the card's three
// attempts and the third blocks it until its PUK is given, so a mode whose code is wrong must not
// offer it again at every switch: a refused code is kept back until the mode holds another one.
// They are kept sealed, as the modes keep their codes, in the global settings file.
#pragma once

#include <string_view>

#include "platform/base/Result.h"

namespace core {

// Whether the card has refused this code; never for "".
bool IsRefusedSimCode(std::wstring_view code);
// Keeps the code as one the card refused, beside the others it refused (the newest few: one for
// each mode that can hold a code). Fails, saying why, when it was not kept ("" is never kept).
platform::Status RecordRefusedSimCode(std::wstring_view code);

}  // namespace core
