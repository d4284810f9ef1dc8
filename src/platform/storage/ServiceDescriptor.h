// What the device's own machinery needs of one service, so that storage reaches every service
// without naming any: each service defines its descriptor in its own folder, and the list of all
// of them is kept above storage (platform/Services.cpp).
#pragma once

#include <span>
#include <vector>

#include "platform/base/Result.h"
#include "platform/storage/StatusLine.h"

namespace platform {

class Device;
struct DeviceProfile;

// A service leaves out what it does not have.
struct ServiceDescriptor {
    // The service's lines in `mxbdevice status`.
    std::vector<StatusLine> (*status)() = nullptr;
    // Writes what a new device of the profile holds of the service: called once, on the device
    // being made (schema and settings exist), before anyone else can open it.
    Status (*seed)(Device& device, const DeviceProfile& profile) = nullptr;
    // Readies this process's use of the service once it has opened the device.
    void (*opened)(Device& device) = nullptr;
    // The service's tables in the device database and their first rows, made with a new device
    // before any service writes its part of it.
    const char* schema = nullptr;
    // Run on a copy of the device (the preview's): takes out the rows of the live processes of
    // the device copied, which mean nothing on the copy, where those processes do not run.
    const char* onCopy = nullptr;
};

// Every service of the device, in the order their status lines are shown, their parts of a new
// device written and their opening steps taken.
std::span<const ServiceDescriptor* const> DeviceServices();

}  // namespace platform
