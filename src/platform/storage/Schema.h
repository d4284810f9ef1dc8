// Storage's own tables of device.db: the settings, the state and the journal. Each service's
// tables are in its descriptor (ServiceDescriptor.h); all are made when the device is made.
#pragma once

namespace platform {

extern const char* const kDeviceSchema;

}  // namespace platform
