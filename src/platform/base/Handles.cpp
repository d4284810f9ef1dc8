/*
 * Keeps one process-wide table from handle numbers to shared objects; closing a handle drops only
 * the table's reference, so a caller still holding the looked-up pointer keeps the object alive.
 */
#include "platform/base/Handles.h"

#include <map>

namespace platform {

namespace {

struct Table {
    std::map<std::uintptr_t, std::shared_ptr<HandleObject>> objects;
    std::uintptr_t next = 0x100;
};

Table& Handles() {
    static Table table;
    return table;
}

}  // namespace

HANDLE NewHandle(std::shared_ptr<HandleObject> object) {
    auto& table = Handles();
    std::uintptr_t value = table.next;
    // The counter only climbs (0x100, 0x104, ...), so a closed handle's value finds nothing rather
    // than a newer object.
    table.next += 4;
    table.objects[value] = std::move(object);
    return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<HandleObject> LookUpHandle(HANDLE handle) {
    auto& table = Handles();
    auto it = table.objects.find(reinterpret_cast<std::uintptr_t>(handle));
    return it == table.objects.end() ? nullptr : it->second;
}

bool ReleaseHandle(HANDLE handle) {
    return Handles().objects.erase(reinterpret_cast<std::uintptr_t>(handle)) > 0;
}

}  // namespace platform

BOOL CloseHandle(HANDLE handle) {
    if (platform::ReleaseHandle(handle))
        return TRUE;
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
}
