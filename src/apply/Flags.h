// How an apply reads a mode document: category flags and numbers are decimal texts.
#pragma once

#include <string_view>

#include "core/SettingsFile.h"

namespace apply {

// The key's value as a decimal number (leading blanks and a sign, up to the first non-digit; no
// digits give 0, so an absent key is 0). A number beyond an int is held at its nearest limit,
// so no text of digits can wrap round to a small one.
int NumberValue(const core::SettingsFile& mode, std::wstring_view key);

// A category flag is on only when its number is exactly 1: "01" is on, "2", "yes" and an
// absent flag are off.
bool CategoryOn(const core::SettingsFile& mode, std::wstring_view flag);

// "EnableNotifs" is the one flag that any number but 0 turns on.
bool NotificationsOn(const core::SettingsFile& mode);

}  // namespace apply
