#include "apply/WakeUp.h"

#include "apply/Screen.h"
#include "platform/display/Display.h"
#include "platform/storage/Database.h"
#include "platform/windows/Windows.h"

namespace apply {

namespace {

// F24 released, silently: activity for the idle timer that no program takes as a key press.
void InjectActivityKey() {
    keybd_event(VK_F24, 0, KEYEVENTF_KEYUP | KEYEVENTF_SILENT, 0);
}

// Never stopped: it lives as long as the process, a watcher that a scheduled run became
// included.
void KeepAwake(HWND, UINT, UINT_PTR, DWORD) {
    InjectActivityKey();
}

}  // namespace

void WakeUpStep() {
    // The step's effects on the device land in one transaction: the run has just begun, and
    // nothing here waits for another process.
    platform::WriteBatch batch;
    HDC screen = GetDC(nullptr);
    if (screen && HasScreenPowerEscapes(screen)) {
        VIDEO_POWER_MANAGEMENT before{sizeof(VIDEO_POWER_MANAGEMENT), 1, VideoPowerOn};
        ExtEscape(screen, GETPOWERMANAGEMENT, 0, nullptr, sizeof before,
                  reinterpret_cast<char*>(&before));
        SetSystemPowerState(nullptr, POWER_STATE_ON, POWER_FORCE);
        // Switching the system on lights the screen; a phone that slept dark switches dark.
        if (before.PowerState == VideoPowerOff) {
            VIDEO_POWER_MANAGEMENT off{sizeof(VIDEO_POWER_MANAGEMENT), 1, VideoPowerOff};
            ExtEscape(screen, SETPOWERMANAGEMENT, sizeof off, reinterpret_cast<const char*>(&off),
                      0, nullptr);
        }
    }
    if (screen)
        ReleaseDC(nullptr, screen);
    InjectActivityKey();
    SetTimer(nullptr, kKeepAwakeTimer, kKeepAwakePeriodMs, KeepAwake);
    InjectActivityKey();
}

}  // namespace apply
