// What the device's own machinery needs of one service, so that storage reaches every service
// without naming any: each service defines its descriptor in its own folder, and the list of all
// of them is kept above storage (platform/Services.cpp).
#pragma once

#include <span>
#include <vector>

#include "platform/storage/StatusLine.h"

namespace platform {

struct ServiceDescriptor {
    // The service's lines in `mxbdevice status`.
    std::vector<StatusLine> (*status)();
};

// Every service of the device, in the order their status lines are shown.
std::span<const ServiceDescriptor* const> DeviceServices();

}  // namespace platform
