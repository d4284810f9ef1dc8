#include "platform/storage/DeviceFaults.h"

#include <cerrno>
#include <cstring>
#include <mutex>

namespace platform {

namespace {

// A broken device refuses every call alike: the first reasons tell all there is to tell.
constexpr std::size_t kKeptFaults = 8;

struct Faults {
    std::mutex lock;
    std::vector<std::string> reasons;
};

Faults& Noted() {
    static Faults faults;
    return faults;
}

// The innermost watch of this thread.
thread_local DeviceFaultWatch* innermost = nullptr;

}  // namespace

void NoteDeviceFault(const std::string& reason) {
    // The watches come before the list's checks, so they still get a reason that the list knows
    // already or, holding 8, would drop. The chain is per thread and needs no lock.
    for (DeviceFaultWatch* watch = innermost; watch; watch = watch->outer_)
        if (!watch->first_)
            watch->first_ = reason;
    Faults& faults = Noted();
    std::lock_guard<std::mutex> hold(faults.lock);
    for (const std::string& known : faults.reasons)
        if (known == reason)
            return;
    if (faults.reasons.size() < kKeptFaults)
        faults.reasons.push_back(reason);
}

std::vector<std::string> DeviceFaults() {
    Faults& faults = Noted();
    std::lock_guard<std::mutex> hold(faults.lock);
    return faults.reasons;
}

DeviceFaultWatch::DeviceFaultWatch() : outer_(innermost) {
    innermost = this;
}

// Watches must end in the reverse order of their making, on the same thread, or the chain would
// point at a dead one.
DeviceFaultWatch::~DeviceFaultWatch() {
    innermost = outer_;
}

std::optional<std::string> RefusalOf(int error) {
    switch (error) {
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return "disk full";
        case EROFS:
            return "the device folder is read-only";
        // A file or folder without the rights for what was asked refuses it as surely as a
        // read-only disk: what was asked never reached the device.
        case EACCES:
        case EPERM:
            return "access denied";
        case EIO:
            return std::strerror(EIO);
        default:
            return std::nullopt;
    }
}

std::string HostFileError(const std::string& what, int error) {
    // ENOSPC gives "what: disk full" and is noted; ENOENT gets only the system's text.
    if (std::optional<std::string> why = RefusalOf(error)) {
        std::string reason = what + ": " + *why;
        NoteDeviceFault(reason);
        return reason;
    }
    return what + ": " + std::strerror(error);
}

}  // namespace platform
