// The host's time zones, which the device takes its own from.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Whether a name is a time zone of the system's database (IANA names: "Europe/Berlin", "UTC").
bool IsZoneName(std::string_view name);
// The host's zone: TZ, else the system's, else "UTC".
std::string HostZoneName();

}  // namespace platform
