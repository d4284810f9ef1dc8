// The contents of a new device: the registry keys and the file system that a phone of this
// generation comes with, shaped by the profile's options. Each service writes its own part.
#pragma once

#include "platform/base/Result.h"
#include "platform/storage/Device.h"

namespace platform {

// Fills a freshly made device (schema and settings exist) with the standard registry and files.
Status BuildStandardProfile(Device& device, const DeviceProfile& profile);

}  // namespace platform
