// The screen and the power manager: device contexts of the screen, the display driver's
// escapes (power management only where the device's driver has it: setting
// "profile.powerescapes" "1"), orientation changes, screen metrics and densities (setting
// "profile.dpi": 240 x 320 pixels at 96, 480 x 640 at 192, swapped while the screen is turned a
// quarter), the system power state and injected key events (each resets the idle timer).
#pragma once

#include <vector>

#include "platform/base/Types.h"
#include "platform/storage/ServiceDescriptor.h"

// The screen's device context (window null) or a window's, which draws on the same screen.
// Null for a handle that is not a window.
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);

constexpr int QUERYESCSUPPORT = 8;
constexpr int SETPOWERMANAGEMENT = 0x1803;
constexpr int GETPOWERMANAGEMENT = 0x1804;

constexpr ULONG VideoPowerOn = 1;
constexpr ULONG VideoPowerStandBy = 2;
constexpr ULONG VideoPowerSuspend = 3;
constexpr ULONG VideoPowerOff = 4;

struct VIDEO_POWER_MANAGEMENT {
    ULONG Length;
    ULONG DPMSVersion;
    ULONG PowerState;
};

// QUERYESCSUPPORT takes the escape's number (4 bytes) and answers 1 when the driver has it,
// else 0. The power escapes take or fill a VIDEO_POWER_MANAGEMENT and answer 1; an escape the
// driver lacks answers 0; bad arguments answer -1.
int ExtEscape(HDC dc, int escape, int inputSize, const char* input, int outputSize, char* output);

constexpr DWORD DM_DISPLAYORIENTATION = 0x00800000;
constexpr DWORD DMDO_0 = 0;
constexpr DWORD DMDO_90 = 1;
constexpr DWORD DMDO_180 = 2;
constexpr DWORD DMDO_270 = 4;

constexpr int CCHDEVICENAME = 32;
constexpr int CCHFORMNAME = 32;

struct DEVMODEW {
    WCHAR dmDeviceName[CCHDEVICENAME];
    WORD dmSpecVersion;
    WORD dmDriverVersion;
    WORD dmSize;
    WORD dmDriverExtra;
    DWORD dmFields;
    short dmOrientation;
    short dmPaperSize;
    short dmPaperLength;
    short dmPaperWidth;
    short dmScale;
    short dmCopies;
    short dmDefaultSource;
    short dmPrintQuality;
    short dmColor;
    short dmDuplex;
    short dmYResolution;
    short dmTTOption;
    short dmCollate;
    WCHAR dmFormName[CCHFORMNAME];
    WORD dmLogPixels;
    DWORD dmBitsPerPel;
    DWORD dmPelsWidth;
    DWORD dmPelsHeight;
    DWORD dmDisplayFlags;
    DWORD dmDisplayFrequency;
    DWORD dmDisplayOrientation;
};
// The record's size on the phone, whose characters take two bytes; this build's record is
// larger, and either size is accepted in dmSize.
constexpr WORD kPhoneDevModeSize = 192;

constexpr DWORD CDS_UPDATEREGISTRY = 0x00000001;
constexpr DWORD CDS_TEST = 0x00000002;

constexpr LONG DISP_CHANGE_SUCCESSFUL = 0;
constexpr LONG DISP_CHANGE_FAILED = -1;
constexpr LONG DISP_CHANGE_BADMODE = -2;
constexpr LONG DISP_CHANGE_BADFLAGS = -4;
constexpr LONG DISP_CHANGE_BADPARAM = -5;

// Only the orientation can change (dmFields DM_DISPLAYORIENTATION); the screen's size and depth
// are fixed. Flags 0 turn the screen at once without storing the orientation as the default;
// CDS_UPDATEREGISTRY stores it too; CDS_TEST only checks the request.
LONG ChangeDisplaySettingsEx(LPCWSTR deviceName, DEVMODEW* mode, HWND window, DWORD flags,
                             LPVOID param);

constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;
constexpr int PLANES = 14;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;

int GetDeviceCaps(HDC dc, int index);

constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;

int GetSystemMetrics(int index);

constexpr DWORD POWER_NAME = 0x00000001;
constexpr DWORD POWER_FORCE = 0x00001000;
constexpr DWORD POWER_STATE_ON = 0x00010000;
constexpr DWORD POWER_STATE_OFF = 0x00020000;
constexpr DWORD POWER_STATE_CRITICAL = 0x00040000;
constexpr DWORD POWER_STATE_BOOT = 0x00080000;
constexpr DWORD POWER_STATE_IDLE = 0x00100000;
constexpr DWORD POWER_STATE_SUSPEND = 0x00200000;
constexpr DWORD POWER_STATE_UNATTENDED = 0x00400000;
constexpr DWORD POWER_STATE_RESET = 0x00800000;
constexpr DWORD POWER_STATE_USERIDLE = 0x01000000;
constexpr DWORD POWER_STATE_BACKLIGHTON = 0x02000000;
constexpr DWORD POWER_STATE_PASSWORD = 0x10000000;

// The state is named ("on", "suspend", ...) or, with a null name, given by one POWER_STATE_
// flag. Switching the system on lights the screen; suspending or switching off darkens it.
// Gives ERROR_SUCCESS or ERROR_INVALID_PARAMETER.
DWORD SetSystemPowerState(LPCWSTR stateName, DWORD stateFlags, DWORD options);

constexpr BYTE VK_F24 = 0x87;
constexpr DWORD KEYEVENTF_KEYUP = 0x0002;
constexpr DWORD KEYEVENTF_SILENT = 0x0004;

void keybd_event(BYTE virtualKey, BYTE scanCode, DWORD flags, std::uintptr_t extraInfo);

namespace platform {

// Screen power and orientation, system power, the injected keys.
std::vector<StatusLine> DisplayStatus();
extern const ServiceDescriptor kDisplayService;

}  // namespace platform
