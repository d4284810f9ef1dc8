// Start registrations: the platform starts a program at a registered time with the argument
// "AppRunAtTime" (the device runtime does, see mxbdevice run). At most one start is pending
// per program path, the paths compared without regard to case. A registration is kept as the
// moment it is due, so a local time that the clocks pass twice is never taken for its other pass.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/Time.h"
#include "platform/base/Types.h"
#include "platform/storage/ServiceDescriptor.h"

// Registers the program's start at a local time (to the second), replacing the pending one of
// the same program; a null time removes the pending one. The start is due from the first moment
// at which the local clock reads that time or later: a time that the clocks pass twice at its
// first pass, one that they skip when they jump. FALSE with ERROR_INVALID_PARAMETER for an
// empty path or a time that is not one.
BOOL CeRunAppAtTime(LPCWSTR application, const SYSTEMTIME* time);
// The same registration for a moment given as a UTC file time (to the second, rounded up), for
// a start that is due at one pass of a local time in particular. The journal has it as
// CeRunAppAtTime, with the local time and, where that occurs twice, its offset.
BOOL CeRunAppAtUtcTime(LPCWSTR application, const FILETIME* utcTime);

namespace platform {

struct StartRegistration {
    std::wstring application;  // as registered
    std::int64_t ms = 0;       // the moment it is due, Unix milliseconds
    SYSTEMTIME time{};         // its local time
    // YYYY-MM-DDTHH:MM:SS, with the UTC offset when the clocks pass that local time twice.
    std::string TimeText() const;
};

// The pending starts, earliest first.
std::vector<StartRegistration> PendingStarts();
// Removes and gives the starts due at a moment (at or before it), earliest first. Of two
// processes that take at once, each start goes to one of them only.
std::vector<StartRegistration> TakeDueStarts(std::int64_t nowMs);

std::vector<StatusLine> ScheduleStatus();
extern const ServiceDescriptor kScheduleService;

}  // namespace platform
