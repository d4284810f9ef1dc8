// Helpers the device services share to keep their state in device.db.
#pragma once

#include <functional>
#include <string>

#include "platform/storage/Device.h"

namespace platform {

// Runs fn as one device write, so a service's state change and its journal line land together
// or not at all. False without a device or when fn or the write fails.
bool DeviceEffect(const std::function<bool(Device&)>& fn);

// Adds delta to a numeric state value in one statement: counts kept by several processes at
// once lose nothing. A missing value counts from 0.
bool AddToState(Device& device, const std::string& name, long long delta);

}  // namespace platform
