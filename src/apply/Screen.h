// The screen's power and orientation as a mode sets them ("ScreenState").
#pragma once

#include "platform/base/Types.h"

namespace apply {

// Whether the display driver has the power-management escapes; a driver without them leaves
// the screen's power alone.
bool HasScreenPowerEscapes(HDC screen);

// 0 off, 1 on; any other value does nothing.
void SetScreenPower(int value);
// 2 portrait, 3 landscape left (turned 270 degrees), 4 landscape right (90); any other value
// asks for the upright screen. The turn takes effect at once and is not kept as the default.
void SetScreenOrientation(int value);

// Maps a "ScreenState" value to what it does: screen power for 0 and 1, orientation for 2 to 4,
// nothing for 5 (no change) or any other number.
enum class ScreenAction { None, Power, Orientation };
ScreenAction ScreenActionOf(int value);

}  // namespace apply
