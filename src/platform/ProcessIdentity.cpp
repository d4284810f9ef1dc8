#include "platform/ProcessIdentity.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace platform {

std::optional<std::uint64_t> ProcessStartTime(long pid) {
    if (pid <= 0)
        return std::nullopt;
    std::string file = "/proc/" + std::to_string(pid) + "/stat";
    int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    char buf[1024];
    ssize_t n = read(fd, buf, sizeof buf - 1);
    close(fd);
    if (n <= 0)
        return std::nullopt;
    buf[n] = '\0';
    // The command name in parentheses may hold blanks and parentheses itself; the fields
    // after the last ')' are plain: state, then the start time as the 20th field after it.
    char* p = std::strrchr(buf, ')');
    if (!p || p[1] != ' ')
        return std::nullopt;
    p += 2;
    char state = *p;
    if (state == 'Z' || state == 'X' || state == 'x')
        return std::nullopt;
    for (int field = 0; field < 19; ++field) {
        p = std::strchr(p, ' ');
        if (!p)
            return std::nullopt;
        ++p;
    }
    char* end = nullptr;
    unsigned long long start = std::strtoull(p, &end, 10);
    if (end == p)
        return std::nullopt;
    return start;
}

std::uint64_t OwnStartTime() {
    static const std::uint64_t start = ProcessStartTime(getpid()).value_or(0);
    return start;
}

bool SameProcessAlive(long pid, std::uint64_t startTime) {
    if (pid == getpid())
        return startTime == OwnStartTime();
    auto now = ProcessStartTime(pid);
    return now && *now == startTime;
}

}  // namespace platform
