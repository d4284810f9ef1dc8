// What the device's own machinery asks of the file service.
#pragma once

#include "platform/storage/ServiceDescriptor.h"

namespace platform {

// A new device's links to the built programs; on open, the temporaries crashed writers left.
extern const ServiceDescriptor kFilesService;

}  // namespace platform
