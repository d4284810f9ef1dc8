// Start registrations: the platform starts a program at a registered time with the argument
// "AppRunAtTime" (the device runtime does, see mxbdevice run). At most one start is pending
// per program path, the paths compared without regard to case.
#pragma once

#include <string>
#include <vector>

#include "platform/base/Types.h"
#include "platform/clock/Clock.h"
#include "platform/storage/StatusLine.h"

// Registers the program's start at a local time (to the second), replacing the pending one of
// the same program; a null time removes the pending one. FALSE with ERROR_INVALID_PARAMETER for
// an empty path or a time that is not one.
BOOL CeRunAppAtTime(LPCWSTR application, const SYSTEMTIME* time);

namespace platform {

struct StartRegistration {
    std::wstring application;  // as registered
    SYSTEMTIME time{};
    std::string TimeText() const;  // YYYY-MM-DDTHH:MM:SS
};

// The pending starts, earliest first.
std::vector<StartRegistration> PendingStarts();
// Removes and gives the starts due at the given time (at or before it), earliest first. Of two
// processes that take at once, each start goes to one of them only.
std::vector<StartRegistration> TakeDueStarts(const SYSTEMTIME& now);

std::vector<StatusLine> ScheduleStatus();

}  // namespace platform
