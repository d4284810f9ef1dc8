// Moments as the program reads the clock and keeps them in the global file: UTC file times
// (100 ns units since 1601), written YYYY-MM-DDTHH:MM:SSZ, so that a moment stays the same
// whatever the zone and whichever pass of a local time the clocks make twice.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/base/Types.h"

namespace core {

// The device's clock as a moment.
ULONGLONG NowMoment();

std::wstring MomentValue(ULONGLONG moment);
std::optional<ULONGLONG> ParseMomentValue(std::wstring_view text);

}  // namespace core
