#include "apply/BluetoothApply.h"

#include "apply/RegistryWrite.h"
#include "core/Decimal.h"
#include "core/RegistryValues.h"
#include "platform/bluetooth/Bluetooth.h"
#include "platform/clock/Clock.h"
#include "platform/telephony/Calls.h"
#include "platform/windows/Windows.h"

namespace apply {

using namespace core;

namespace {

constexpr wchar_t kWidcommKey[] = L"SOFTWARE\\Widcomm\\BtConfig\\General";

constexpr int kMaxSleeps = 50;
constexpr DWORD kSleepMs = 100;
constexpr int kSlowSleeps = 35;

constexpr wchar_t kHeadsetKey[] = L"\\Software\\HTC\\BTProfile";

HWND WidcommTray() {
    return FindWindowW(platform::kWidcommTrayClass, platform::kWidcommTrayTitle);
}

// Serves what this thread's windows and timers have waiting. A quit request is held back and
// posted again once the wait is over, so the loop it was meant for still ends.
void ServeThreadMessages(bool& quit, int& quitCode) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 1023, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            quit = true;
            quitCode = static_cast<int>(message.wParam);
            continue;
        }
        DispatchMessageW(&message);
    }
}

int SwitchWidcommOn() {
    int mode = ReadWidcommStackMode();
    if (mode < 0)
        return -1;
    HWND tray = WidcommTray();
    if (!tray)
        return -2;
    if (mode == 1)
        return 0;
    SendMessageW(tray, WM_COMMAND, platform::kWidcommStackOn, 0);
    // The stack takes its time to come up and says so only in its registry value.
    int sleeps = 0;
    bool quit = false;
    int quitCode = 0;
    while (ReadWidcommStackMode() != 1) {
        ServeThreadMessages(quit, quitCode);
        Sleep(kSleepMs);
        if (++sleeps == kMaxSleeps)
            break;
    }
    if (quit)
        PostQuitMessage(quitCode);
    return sleeps > kSlowSleeps ? -3 : 0;
}

int SwitchWidcommOff() {
    if (ReadWidcommStackMode() == 1)
        if (HWND tray = WidcommTray())
            SendMessageW(tray, WM_COMMAND, platform::kWidcommStackOff, 0);
    return 0;
}

void ApplyWidcomm(WidcommSwitch widcomm) {
    if (widcomm != WidcommSwitch::None)
        SwitchWidcommStack(widcomm == WidcommSwitch::On);
}

}  // namespace

BluetoothPlan PlanBluetoothState(int state) {
    switch (state) {
        case 0:
        case 5:
        case 6:
            return {BTH_POWER_OFF, WidcommSwitch::Off, false};
        case 1:
            return {BTH_CONNECTABLE, WidcommSwitch::Off, true};
        case 2:
            return {BTH_DISCOVERABLE, WidcommSwitch::Off, true};
        case 4:
            return {BTH_POWER_OFF, WidcommSwitch::On, false};
        default:
            return {};
    }
}

void SetBluetoothState(const std::wstring& state) {
    BluetoothPlan plan = PlanBluetoothState(DecimalValue(state));
    if (plan.widcommFirst)
        ApplyWidcomm(plan.widcomm);
    // A phone without the platform stack refuses; that half simply does nothing there.
    if (plan.platformMode)
        BthSetMode(*plan.platformMode);
    if (!plan.widcommFirst)
        ApplyWidcomm(plan.widcomm);
}

std::optional<std::wstring> CallBluetoothState(std::wstring_view modeState, bool callBegins) {
    if (modeState == L"5")
        return callBegins ? L"1" : L"0";
    if (modeState == L"6")
        return callBegins ? L"4" : L"0";
    return std::nullopt;
}

std::wstring BluetoothStateToApply(std::wstring_view modeState, bool callUnderWay) {
    if (callUnderWay)
        if (std::optional<std::wstring> during = CallBluetoothState(modeState, true))
            return *during;
    return std::wstring(modeState);
}

bool CallUnderWay() {
    return ReadDword(HKEY_LOCAL_MACHINE, kPhoneStatePath, kActiveCallCountValue).value_or(0) > 0;
}

int ReadWidcommStackMode() {
    platform::UniqueKey key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kWidcommKey, 0, KEY_ALL_ACCESS, key.Put()) !=
        ERROR_SUCCESS)
        return -1;
    DWORD type = REG_NONE;
    DWORD mode = 0;
    DWORD size = sizeof mode;
    if (RegQueryValueExW(key.Get(), L"StackMode", nullptr, &type, reinterpret_cast<BYTE*>(&mode),
                         &size) != ERROR_SUCCESS ||
        type != REG_DWORD)
        mode = 0;
    return mode != 0 ? 1 : 0;
}

int SwitchWidcommStack(bool on) {
    return on ? SwitchWidcommOn() : SwitchWidcommOff();
}

void ApplyHeadsetState(int value) {
    if (value == 0 || value == 1)
        WriteDwordValue(HKEY_CURRENT_USER, kHeadsetKey, L"ON", static_cast<DWORD>(value));
}

}  // namespace apply
