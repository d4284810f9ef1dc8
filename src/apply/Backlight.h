// The backlight's settings, one set for battery power and one for external power, as the
// backlight driver reads them from HKEY_CURRENT_USER \ControlPanel\BackLight. The value names are
// the driver's, letter for letter ("BrightNess").
#pragma once

#include <array>

#include "apply/RegistryWrite.h"

namespace apply {

struct BacklightSetting {
    DwordSetting setting;
    // A brightness keeps the driver's on/off flag of its power source in step; null for the
    // other settings.
    const wchar_t* onOffFlag;
};

// In the order they are applied: on at a tap, time-out unchecked, time-out, brightness.
extern const std::array<BacklightSetting, 4> kBatteryBacklight;
extern const std::array<BacklightSetting, 4> kExternalBacklight;

// Writes the value; a brightness then sets its on/off flag: off at level 0, else on. A flag
// that holds anything but 0 or 1 is some other state of the driver's and keeps its value.
void ApplyBacklightSetting(const BacklightSetting& backlight, int number);

}  // namespace apply
