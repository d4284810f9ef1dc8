// The tables of device.db. Each service owns its tables; all are made when the device is made.
#pragma once

namespace platform {

extern const char* const kDeviceSchema;

}  // namespace platform
