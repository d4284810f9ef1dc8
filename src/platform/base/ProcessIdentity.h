// Whether a host process lives. A pid alone is reused by the host, so whatever the device
// records about a process (its windows, its endpoint) also keeps the process's start time and is
// taken as gone when the pid now names another process; a pid alone serves where only the
// process's own name for what it leaves behind carries it.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace platform {

// True while the process lives (and is not a zombie).
bool ProcessAlive(long pid);
// The process id that a temporary file's or folder's name carries right after its prefix and
// before the separator, so that what a process left behind when it died can be told from what
// a live one is still writing; 0 when the name carries none.
long OwnerInName(std::string_view name, std::string_view prefix, char separator);

// The start time of a live process (clock ticks since the host booted, as /proc gives it);
// none when the process has ended or is a zombie.
std::optional<std::uint64_t> ProcessStartTime(long pid);
// This process's start time, read once.
std::uint64_t OwnStartTime();
// True while the process that had this pid and start time lives.
bool SameProcessAlive(long pid, std::uint64_t startTime);

}  // namespace platform
