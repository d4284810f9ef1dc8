// The call a mode places when it is applied ("PhoneNumber").
#pragma once

#include <string>

namespace apply {

// Hands the number to the phone application, which dials it; the program does not wait for
// the call. 1 when a call was started, 0 for an empty number or a refused one.
int PlaceModeCall(const std::wstring& number);

}  // namespace apply
