#include "platform/base/ProcessIdentity.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace platform {

long OwnerInName(std::string_view name, std::string_view prefix, char separator) {
    if (!name.starts_with(prefix))
        return 0;
    name.remove_prefix(prefix.size());
    long pid = 0;
    std::size_t digits = 0;
    for (; digits < name.size() && digits < 10 && name[digits] >= '0' && name[digits] <= '9';
         ++digits)
        pid = pid * 10 + (name[digits] - '0');
    return digits > 0 && digits < name.size() && name[digits] == separator ? pid : 0;
}

bool ProcessAlive(long pid) {
    if (pid <= 0)
        return false;
    if (kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM)
        return false;
    // A process that has ended but is not reaped yet still answers kill(); its state says so.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return false;
    std::size_t end = line.rfind(')');  // the name in parentheses may hold anything
    if (end == std::string::npos || end + 2 >= line.size())
        return false;
    char state = line[end + 2];
    return state != 'Z' && state != 'X';
}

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

namespace {

// A process that was seen alive once is watched through a pidfd from then on: asking it is one
// poll(2), where reading /proc costs an open, a read and a close, and the window list asks for
// the owner of every window it reads.
struct Watched {
    long pid;
    std::uint64_t start;
    int fd;
};

std::vector<Watched>& WatchedProcesses() {
    static std::vector<Watched> watched;
    return watched;
}

constexpr std::size_t kMaxWatched = 64;

}  // namespace

bool SameProcessAlive(long pid, std::uint64_t startTime) {
    if (pid == getpid())
        return startTime == OwnStartTime();
    auto& watched = WatchedProcesses();
    for (auto it = watched.begin(); it != watched.end(); ++it) {
        if (it->pid != pid || it->start != startTime)
            continue;
        pollfd p{it->fd, POLLIN, 0};
        if (poll(&p, 1, 0) == 0)
            return true;
        // Readable: the process has ended (a zombie counts as ended).
        close(it->fd);
        watched.erase(it);
        return false;
    }
    int fd = static_cast<int>(syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
    // The start time is read after the pidfd is open, so both are of the same process.
    auto now = ProcessStartTime(pid);
    bool alive = now && *now == startTime;
    if (fd < 0)
        return alive;
    if (!alive || watched.size() >= kMaxWatched) {
        close(fd);
        return alive;
    }
    watched.push_back({pid, startTime, fd});
    return true;
}

}  // namespace platform
