// The device clock (platform/storage/DeviceTime.h): the phone's calls that read it, and setting
// its time and zone. Every time the program reads comes from here; the arithmetic of times is
// platform/base/Time.h, the host's zones platform/base/HostZones.h.
#pragma once

#include <string>

#include "platform/base/Result.h"
#include "platform/base/Time.h"
#include "platform/base/Types.h"

void GetLocalTime(SYSTEMTIME* time);
void GetSystemTime(SYSTEMTIME* time);  // UTC
void Sleep(DWORD milliseconds);

namespace platform {

// Makes the device's local time read `local` now (its first pass, when the clocks pass it twice);
// the clock then runs on.
Status SetDeviceLocalTime(const SYSTEMTIME& local);
// Makes the device's clock stand at a moment (Unix milliseconds) now.
Status SetDeviceTime(std::int64_t ms);

// The device's time zone (the host's for a device made before its zone was its own).
std::string DeviceZone();
// Makes the device's time zone the named one; every process of the device reads local times in
// it from its next look at the clock on.
Status SetDeviceZone(const std::string& name);

}  // namespace platform
