#include "platform/storage/ServiceState.h"

namespace platform {

bool DeviceEffect(const std::function<bool(Device&)>& fn) {
    Device* device = Device::Current();
    if (!device)
        return false;
    return device->Db().Write([&] { return fn(*device); });
}

bool AddToState(Device& device, const std::string& name, long long delta) {
    Database& db = device.Db();
    return db.Write(
        [&] {
            return db
                .Prepare(
                    "INSERT INTO state(name, value) VALUES(?1, CAST(?2 AS TEXT)) "
                    "ON CONFLICT(name) DO UPDATE SET value = CAST(CAST(value AS INTEGER) + ?2 AS "
                    "TEXT)")
                .Bind(1, name)
                .Bind(2, static_cast<std::int64_t>(delta))
                .Run();
        },
        FailedWrite::LeavesNothing);
}

}  // namespace platform
