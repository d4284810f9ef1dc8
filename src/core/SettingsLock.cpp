#include "core/SettingsLock.h"

#include "platform/events/Mutex.h"
#include "platform/process/Process.h"

namespace core {

SettingsLock::SettingsLock() : mutex_(CreateMutexW(nullptr, FALSE, L"MXBToolsSettings")) {
    // Without the device there is nothing to share the files with.
    owned_ = mutex_ && WaitForSingleObject(mutex_, INFINITE) == WAIT_OBJECT_0;
}

SettingsLock::~SettingsLock() {
    if (owned_)
        ReleaseMutex(mutex_);
    if (mutex_)
        CloseHandle(mutex_);
}

}  // namespace core
