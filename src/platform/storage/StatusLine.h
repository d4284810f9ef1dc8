// What a service shows of its state in `mxbdevice status`: label and value lines a person reads.
// Each service gives its own lines (SoundStatus(), TelephonyStatus(), ...); DeviceServicesStatus()
// gives them all, in the order of DeviceServices() (ServiceDescriptor.h). Nothing secret is ever
// among them.
#pragma once

#include <string>
#include <vector>

namespace platform {

struct StatusLine {
    std::string label;
    std::string value;
};

std::vector<StatusLine> DeviceServicesStatus();

}  // namespace platform
