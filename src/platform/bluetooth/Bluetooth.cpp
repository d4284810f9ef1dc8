#include "platform/bluetooth/Bluetooth.h"

#include <string>

#include "platform/storage/Journal.h"
#include "platform/storage/ServiceState.h"

using namespace platform;

namespace {

bool HasPlatformStack(Device& d) {
    std::string stacks = d.Setting("profile.bluetooth", "ms");
    return stacks == "ms" || stacks == "both";
}

}  // namespace

int BthSetMode(DWORD mode) {
    // DWORD is unsigned, so the upper bound alone limits modes to 0 through 2.
    if (mode > BTH_DISCOVERABLE)
        return ERROR_INVALID_PARAMETER;
    Device* d = Device::Current();
    if (!d || !HasPlatformStack(*d))
        return ERROR_NOT_SUPPORTED;
    // The journal entry follows a successful store, so a mode that could not be saved leaves none.
    bool ok = DeviceEffect([&](Device& dev) {
        if (!dev.SetState("bth.mode", std::to_string(mode)))
            return false;
        Journal("BthSetMode", std::to_string(mode));
        return true;
    });
    return ok ? ERROR_SUCCESS : ERROR_WRITE_FAULT;
}

int BthGetMode(DWORD* mode) {
    if (!mode)
        return ERROR_INVALID_PARAMETER;
    Device* d = Device::Current();
    if (!d || !HasPlatformStack(*d))
        return ERROR_NOT_SUPPORTED;
    *mode = static_cast<DWORD>(d->StateInt("bth.mode", BTH_POWER_OFF));
    return ERROR_SUCCESS;
}

namespace platform {

std::vector<StatusLine> BluetoothStatus() {
    Device* d = Device::Current();
    if (!d)
        return {};
    if (!HasPlatformStack(*d))
        return {{"Bluetooth (platform stack)", "none on this phone"}};
    static const char* const kModes[] = {"off", "connectable", "discoverable"};
    // Stored state may hold any number, so it is range-checked before indexing kModes; 7 would
    // show as "7".
    long long mode = d->StateInt("bth.mode", BTH_POWER_OFF);
    return {{"Bluetooth (platform stack)",
             mode >= 0 && mode <= 2 ? kModes[mode] : std::to_string(mode)}};
}

const ServiceDescriptor kBluetoothService{BluetoothStatus};

}  // namespace platform
