/*
 * Turns a ScreenState number into a display change, by driver escapes for power or by a
 * display-mode change for orientation. ScreenActionOf tells which of the two a number means, and
 * that answer is needed first: 5 does nothing in SetScreenPower, but SetScreenOrientation would
 * ask for the upright screen.
 */
#include "apply/Screen.h"

#include "platform/display/Display.h"

namespace apply {

namespace {

DWORD OrientationOf(int value) {
    switch (value) {
        case 3:
            return DMDO_270;
        case 4:
            return DMDO_90;
        default:
            return DMDO_0;
    }
}

}  // namespace

bool HasScreenPowerEscapes(HDC screen) {
    DWORD escape = SETPOWERMANAGEMENT;
    return ExtEscape(screen, QUERYESCSUPPORT, sizeof escape, reinterpret_cast<const char*>(&escape),
                     0, nullptr) > 0;
}

void SetScreenPower(int value) {
    HDC screen = GetDC(nullptr);
    if (!screen)
        return;
    if (HasScreenPowerEscapes(screen) && (value == 0 || value == 1)) {
        VIDEO_POWER_MANAGEMENT power{sizeof(VIDEO_POWER_MANAGEMENT), 1,
                                     value == 0 ? VideoPowerOff : VideoPowerOn};
        ExtEscape(screen, SETPOWERMANAGEMENT, sizeof power, reinterpret_cast<const char*>(&power),
                  0, nullptr);
    }
    ReleaseDC(nullptr, screen);
}

void SetScreenOrientation(int value) {
    DEVMODEW mode{};
    mode.dmSize = sizeof mode;
    // Only the members named in dmFields count, so resolution and colour depth stay as they are
    // although the zeroed structure holds 0 for them.
    mode.dmFields = DM_DISPLAYORIENTATION;
    mode.dmDisplayOrientation = OrientationOf(value);
    ChangeDisplaySettingsEx(nullptr, &mode, nullptr, 0, nullptr);
}

ScreenAction ScreenActionOf(int value) {
    if (value == 0 || value == 1)
        return ScreenAction::Power;
    if (value >= 2 && value <= 4)
        return ScreenAction::Orientation;
    return ScreenAction::None;
}

}  // namespace apply
