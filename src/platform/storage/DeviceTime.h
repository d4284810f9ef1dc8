// The device's clock as the device keeps it: the host's clock plus an offset in the device's
// settings, read in the device's own time zone (an IANA name taken from the host's zone when the
// device is made), whatever TZ a process of the device was started with. Storage stamps its
// journal with it; the clock service (platform/clock) shows and sets it for the programs.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

class Device;

// The device settings of the clock: milliseconds ahead of the host, and the zone.
constexpr const char* kClockOffsetSetting = "clock.offset";
constexpr const char* kClockZoneSetting = "clock.zone";

// The device's clock (the host's plus the device's offset) as milliseconds since the Unix
// epoch, UTC-based; the host's without a device. Every read follows the device's zone first.
std::int64_t DeviceNowMs();
// The device's local time now, in the spelling of the journal.
std::string DeviceTimeText();

// Makes this process read local times in the device's zone, when the device's setting changed
// since the process last looked. It leaves TZ alone otherwise, so a process may still choose
// its own zone for itself.
void FollowDeviceZone(Device& device);

}  // namespace platform
