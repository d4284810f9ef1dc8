// The parts of the clock that read or set the device: its offset from the host clock lives in
// the device's settings. Clock.cpp holds the conversions, which need no device.
#include <chrono>
#include <string>
#include <thread>

#include "platform/clock/Clock.h"
#include "platform/storage/Device.h"

namespace platform {

std::int64_t DeviceNowMs() {
    Device* device = Device::Current();
    std::int64_t offset = device ? device->SettingInt("clock.offset", 0) : 0;
    return HostNowMs() + offset;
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
    if (!device->SetSetting("clock.offset", std::to_string(offset)))
        return Status::Error("cannot write the device clock");
    return {};
}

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
