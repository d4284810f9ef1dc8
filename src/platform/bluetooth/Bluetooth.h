// The platform's own Bluetooth stack, on phones that have it (setting "profile.bluetooth" "ms"
// or "both"). The other maker's stack has no such call: its state is its registry key, switched
// by its tray window, which the device runtime shows.
#pragma once

#include <vector>

#include "platform/base/Types.h"
#include "platform/storage/ServiceDescriptor.h"

constexpr DWORD BTH_POWER_OFF = 0;
constexpr DWORD BTH_CONNECTABLE = 1;
constexpr DWORD BTH_DISCOVERABLE = 2;

// ERROR_SUCCESS, ERROR_INVALID_PARAMETER for an unknown mode, or ERROR_NOT_SUPPORTED on a phone
// without this stack.
int BthSetMode(DWORD mode);
int BthGetMode(DWORD* mode);

namespace platform {

// The other stack's tray window, as the program finds it and the device runtime shows it, and
// the commands (WM_COMMAND's word) that switch that stack.
inline constexpr wchar_t kWidcommTrayClass[] = L"WCE_BTTRAY";
inline constexpr wchar_t kWidcommTrayTitle[] = L"Bluetooth Console";
inline constexpr WPARAM kWidcommStackOff = 4097;
inline constexpr WPARAM kWidcommStackOn = 4098;

// The platform stack's mode, or that the phone has none.
std::vector<StatusLine> BluetoothStatus();
extern const ServiceDescriptor kBluetoothService;

}  // namespace platform
