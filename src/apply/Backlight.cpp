#include "apply/Backlight.h"

#include "core/RegistryValues.h"

namespace apply {

using namespace core;

namespace {

constexpr wchar_t kBacklightKey[] = L"\\ControlPanel\\BackLight";

}  // namespace

const std::array<BacklightSetting, 4> kBatteryBacklight = {{
    {{L"BacklightOnTap", HKEY_CURRENT_USER, kBacklightKey, L"BacklightOnTap"}, nullptr},
    {{L"BatteryTimeoutUncheckedBatt", HKEY_CURRENT_USER, kBacklightKey, L"BatteryTimeoutUnchecked"},
     nullptr},
    {{L"BatteryTimeout", HKEY_CURRENT_USER, kBacklightKey, L"BatteryTimeout"}, nullptr},
    {{L"Brightness", HKEY_CURRENT_USER, kBacklightKey, L"BrightNess"}, L"OnOffBatt"},
}};

const std::array<BacklightSetting, 4> kExternalBacklight = {{
    {{L"BacklightOnTapAC", HKEY_CURRENT_USER, kBacklightKey, L"ACBacklightOnTap"}, nullptr},
    {{L"BatteryTimeoutUncheckedAC", HKEY_CURRENT_USER, kBacklightKey, L"ACTimeoutUnchecked"},
     nullptr},
    {{L"BatteryTimeoutAC", HKEY_CURRENT_USER, kBacklightKey, L"ACTimeout"}, nullptr},
    {{L"ACBrightness", HKEY_CURRENT_USER, kBacklightKey, L"ACBrightNess"}, L"OnOffAC"},
}};

void ApplyBacklightSetting(const BacklightSetting& backlight, int number) {
    const DwordSetting& s = backlight.setting;
    WriteSetting(s, number);
    if (!backlight.onOffFlag)
        return;
    // A flag that cannot be read counts as 0, so it is written as well: level 5 gives 1, level 0
    // gives 0. A flag holding 2 stays 2, though the brightness has already been written.
    DWORD current = ReadDword(s.root, s.key, backlight.onOffFlag).value_or(0);
    if (current != 0 && current != 1)
        return;
    WriteDwordValue(s.root, s.key, backlight.onOffFlag, number == 0 ? 0 : 1);
}

}  // namespace apply
