// The process's table of kernel-object handles (processes, events, find searches, ...), so one
// CloseHandle serves them all. Handles are process-local, as on the phone.
#pragma once

#include <memory>

#include "platform/base/Types.h"

namespace platform {

class HandleObject {
  public:
    virtual ~HandleObject() = default;
};

HANDLE NewHandle(std::shared_ptr<HandleObject> object);
// The object behind a handle, if it is of type T.
template <typename T>
std::shared_ptr<T> HandleAs(HANDLE handle);
std::shared_ptr<HandleObject> LookUpHandle(HANDLE handle);
// Drops the handle; false for one that is not open.
bool ReleaseHandle(HANDLE handle);

template <typename T>
std::shared_ptr<T> HandleAs(HANDLE handle) {
    return std::dynamic_pointer_cast<T>(LookUpHandle(handle));
}

}  // namespace platform
