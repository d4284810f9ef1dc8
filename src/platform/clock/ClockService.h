// What the device's own machinery asks of the clock service.
#pragma once

#include "platform/storage/ServiceDescriptor.h"

namespace platform {

// On open: local times are the device's from the first on, also those read before the clock.
extern const ServiceDescriptor kClockService;

}  // namespace platform
