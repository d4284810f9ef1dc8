#include "platform/storage/DeviceTime.h"

#include <time.h>

#include <cstdlib>

#include "platform/base/Time.h"
#include "platform/storage/Device.h"

namespace platform {

// A long-lived process, such as the watcher, sees a change of zone at its next look at the clock.
void FollowDeviceZone(Device& device) {
    std::string zone = device.Setting(kClockZoneSetting);
    if (zone.empty() || zone == device.FollowedZone())
        return;
    device.FollowedZone() = zone;
    setenv("TZ", zone.c_str(), 1);
    tzset();
}

std::int64_t DeviceNowMs() {
    Device* device = Device::Current();
    if (!device)
        return HostNowMs();
    FollowDeviceZone(*device);
    return HostNowMs() + device->SettingInt(kClockOffsetSetting, 0);
}

std::string DeviceTimeText() {
    return FormatLocalTime(LocalTimeFromMs(DeviceNowMs()));
}

}  // namespace platform
