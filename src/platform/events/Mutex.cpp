#include "platform/events/Mutex.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "platform/base/Handles.h"
#include "platform/base/Text.h"
#include "platform/storage/Device.h"

using namespace platform;

namespace {

constexpr LONG ERROR_NOT_OWNER = 288;

// One per name in a process, whatever number of handles lead to it: the device's lock is a
// file lock, which two descriptors of one process would hold against each other.
struct MutexState {
    int fd = -1;    // the lock file of a named mutex, -1 for the process's own
    int owned = 0;  // waits not yet matched by releases
    ~MutexState() {
        if (fd >= 0)
            close(fd);
    }
};

class MutexObject : public HandleObject {
  public:
    explicit MutexObject(std::shared_ptr<MutexState> s) : state(std::move(s)) {}
    std::shared_ptr<MutexState> state;
};

std::map<std::string, std::weak_ptr<MutexState>>& NamedStates() {
    static std::map<std::string, std::weak_ptr<MutexState>> states;
    return states;
}

// The name spelled in hexadecimal, so that no name can reach outside the folder.
std::string LockFileName(const std::string& name) {
    static const char kDigits[] = "0123456789abcdef";
    std::string file = "mutex.";
    for (unsigned char c : name) {
        file += kDigits[c >> 4];
        file += kDigits[c & 15];
    }
    return file;
}

bool TryLock(MutexState& state, bool wait) {
    if (state.fd < 0)
        return true;
    for (;;) {
        if (flock(state.fd, wait ? LOCK_EX : LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}

}  // namespace

HANDLE CreateMutexW(void*, BOOL initialOwner, LPCWSTR name) {
    std::shared_ptr<MutexState> state;
    bool existed = false;
    if (!name || !*name) {
        state = std::make_shared<MutexState>();
    } else {
        std::string key = ToUtf8(name);
        state = NamedStates()[key].lock();
        existed = state != nullptr;
        if (!state) {
            Device* device = Device::Current();
            if (!device) {
                SetLastError(ERROR_INVALID_HANDLE);
                return nullptr;
            }
            std::string path = (device->RunFolder() / LockFileName(key)).string();
            int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd < 0 && errno == EEXIST) {
                existed = true;
                fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
            }
            if (fd < 0) {
                SetLastError(ERROR_ACCESS_DENIED);
                return nullptr;
            }
            state = std::make_shared<MutexState>();
            state->fd = fd;
            NamedStates()[key] = state;
        }
    }
    HANDLE handle = NewHandle(std::make_shared<MutexObject>(state));
    if (initialOwner)
        WaitForSingleObject(handle, INFINITE);
    SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handle;
}

DWORD WaitForSingleObject(HANDLE mutex, DWORD milliseconds) {
    auto object = HandleAs<MutexObject>(mutex);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    MutexState& state = *object->state;
    if (state.owned > 0) {
        ++state.owned;
        return WAIT_OBJECT_0;
    }
    // The owner may have to write to the device before it lets go: what this process's write
    // batch holds is committed first, so that it holds no write lock meanwhile.
    if (Device* device = Device::Current())
        device->Db().FlushBatch();
    bool locked = false;
    if (milliseconds == INFINITE) {
        locked = TryLock(state, true);
    } else {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        while (!(locked = TryLock(state, false)) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        if (!locked)
            return WAIT_TIMEOUT;
    }
    if (!locked) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    state.owned = 1;
    return WAIT_OBJECT_0;
}

BOOL ReleaseMutex(HANDLE mutex) {
    auto object = HandleAs<MutexObject>(mutex);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    MutexState& state = *object->state;
    if (state.owned == 0) {
        SetLastError(ERROR_NOT_OWNER);
        return FALSE;
    }
    if (--state.owned == 0 && state.fd >= 0)
        flock(state.fd, LOCK_UN);
    return TRUE;
}
