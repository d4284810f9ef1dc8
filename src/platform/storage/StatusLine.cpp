#include "platform/storage/StatusLine.h"

#include "platform/storage/ServiceDescriptor.h"

namespace platform {

std::vector<StatusLine> DeviceServicesStatus() {
    std::vector<StatusLine> all;
    for (const ServiceDescriptor* service : DeviceServices()) {
        if (!service->status)
            continue;
        for (auto& line : service->status())
            all.push_back(std::move(line));
    }
    return all;
}

}  // namespace platform
