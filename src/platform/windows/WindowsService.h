// What the device's own machinery asks of the window service.
#pragma once

#include "platform/storage/ServiceDescriptor.h"

namespace platform {

// The window list's table; a copy of the device holds no window of the live processes.
extern const ServiceDescriptor kWindowsService;

}  // namespace platform
