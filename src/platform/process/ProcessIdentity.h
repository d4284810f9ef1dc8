// Telling a live process from a dead one that had the same pid: a pid alone is reused by the
// host, so whatever the device records about a process (its windows, its endpoint) also keeps
// the process's start time and is taken as gone when the pid now names another process.
#pragma once

#include <cstdint>
#include <optional>

namespace platform {

// The start time of a live process (clock ticks since the host booted, as /proc gives it);
// none when the process has ended or is a zombie.
std::optional<std::uint64_t> ProcessStartTime(long pid);
// This process's start time, read once.
std::uint64_t OwnStartTime();
// True while the process that had this pid and start time lives.
bool SameProcessAlive(long pid, std::uint64_t startTime);

}  // namespace platform
