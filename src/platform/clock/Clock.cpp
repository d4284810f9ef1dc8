// The device clock's calls: reading it goes through storage's DeviceNowMs, which follows the
// device's zone; setting it writes the device's settings.
#include "platform/clock/Clock.h"

#include <chrono>
#include <thread>

#include "platform/base/HostZones.h"
#include "platform/clock/ClockService.h"
#include "platform/storage/Device.h"
#include "platform/storage/DeviceTime.h"

namespace platform {

std::string DeviceZone() {
    Device* device = Device::Current();
    std::string zone = device ? device->Setting(kClockZoneSetting) : "";
    // A device made before the zone was its own reads the host's.
    return zone.empty() ? HostZoneName() : zone;
}

Status SetDeviceZone(const std::string& name) {
    if (!IsZoneName(name))
        return Status::Error("'" + name +
                             "' is not a time zone (an IANA name such as Europe/Berlin)");
    Device* device = Device::Current();
    if (!device)
        return Status::Error(Device::OpenError());
    if (!device->SetSetting(kClockZoneSetting, name))
        return Status::Error("cannot write the device's time zone");
    FollowDeviceZone(*device);
    return {};
}

Status SetDeviceLocalTime(const SYSTEMTIME& local) {
    FILETIME valid;
    if (!SystemTimeToFileTime(&local, &valid))
        return Status::Error("not a valid time");
    return SetDeviceTime(MsFromLocalTime(local));
}

Status SetDeviceTime(std::int64_t ms) {
    Device* device = Device::Current();
    if (!device)
        return Status::Error(Device::OpenError());
    std::int64_t offset = ms - HostNowMs();
    if (!device->SetSetting(kClockOffsetSetting, std::to_string(offset)))
        return Status::Error("cannot write the device clock");
    return {};
}

const ServiceDescriptor kClockService{.opened = FollowDeviceZone};

}  // namespace platform

using namespace platform;

void GetLocalTime(SYSTEMTIME* time) {
    *time = LocalTimeFromMs(DeviceNowMs());
}

void GetSystemTime(SYSTEMTIME* time) {
    *time = UtcTimeFromMs(DeviceNowMs());
}

void Sleep(DWORD milliseconds) {
    // A process sleeps while it waits for another one (a stack coming up, a peer's answer),
    // which may have to write to the device meanwhile: what a write batch holds is committed
    // first.
    if (Device* device = Device::Current())
        device->Db().FlushBatch();
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
