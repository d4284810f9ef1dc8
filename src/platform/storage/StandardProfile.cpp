#include "platform/storage/StandardProfile.h"

#include "platform/storage/ServiceDescriptor.h"

namespace platform {

Status BuildStandardProfile(Device& device, const DeviceProfile& profile) {
    for (const ServiceDescriptor* service : DeviceServices()) {
        if (!service->seed)
            continue;
        if (Status seeded = service->seed(device, profile); !seeded)
            return seeded;
    }
    return {};
}

}  // namespace platform
