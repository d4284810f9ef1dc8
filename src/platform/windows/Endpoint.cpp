#include "platform/windows/Endpoint.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "platform/process/ProcessIdentity.h"
#include "platform/windows/DeviceRemoval.h"
#include "platform/windows/EventLoop.h"
#include "platform/windows/WindowsInternal.h"

namespace platform {

namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t kReplyKind = 0x100;
constexpr std::uint32_t kErrorKind = 0x101;
constexpr std::uint32_t kWantsReply = 1;
constexpr std::size_t kHeaderSize = 16;
// Far above any real frame (a window picture is well under this); a longer length is a broken
// or hostile peer, not something to allocate for.
constexpr std::uint64_t kMaxPayload = 64ull << 20;
constexpr std::size_t kMaxCachedConnections = 16;

struct Header {
    std::uint32_t kind = 0;
    std::uint32_t flags = 0;
    std::uint64_t length = 0;
};

std::string EncodeFrame(std::uint32_t kind, std::uint32_t flags, const std::string& payload) {
    Header h{kind, flags, payload.size()};
    std::string frame(kHeaderSize, '\0');
    std::memcpy(frame.data(), &h.kind, 4);
    std::memcpy(frame.data() + 4, &h.flags, 4);
    std::memcpy(frame.data() + 8, &h.length, 8);
    return frame + payload;
}

bool DecodeHeader(const std::string& in, Header& h) {
    if (in.size() < kHeaderSize)
        return false;
    std::memcpy(&h.kind, in.data(), 4);
    std::memcpy(&h.flags, in.data() + 4, 4);
    std::memcpy(&h.length, in.data() + 8, 8);
    return true;
}

struct Connection {
    int fd = -1;
    std::string in;
    bool busy = false;    // one of its frames is being handled (its fd is not watched meanwhile)
    bool paused = false;  // holds a frame that waits for the end of a reply wait
    bool ended = false;   // the peer closed it or it failed
};

struct State {
    fs::path folder;
    int listenFd = -1;
    pid_t owner = 0;
    std::string socketFile;
    std::map<int, std::shared_ptr<Connection>> incoming;
    std::map<long, int> outgoing;  // receiver pid -> connection
    std::set<int> outgoingBusy;    // waiting for a reply on it
    std::vector<int> paused;
    int resumeFd = -1;
    int waitDepth = 0;  // > 0 while this thread waits for a reply (not while it handles a frame)
};

State& S() {
    static State state;
    return state;
}

std::map<FrameKind, FrameHandler>& Handlers() {
    static std::map<FrameKind, FrameHandler> handlers;
    return handlers;
}

// A socket address for a file. Device folders can lie deeper than a socket address can name,
// so a long path is reached through a descriptor of its folder instead.
struct Address {
    sockaddr_un addr{};
    socklen_t length = 0;
    int folderFd = -1;
    Address() = default;
    Address(const Address&) = delete;
    Address& operator=(const Address&) = delete;
    ~Address() {
        if (folderFd >= 0)
            close(folderFd);
    }
};

bool MakeAddress(const fs::path& file, Address& a) {
    std::string path = file.string();
    a.addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof a.addr.sun_path) {
        a.folderFd = open(file.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (a.folderFd < 0)
            return false;
        path = "/proc/self/fd/" + std::to_string(a.folderFd) + "/" + file.filename().string();
        if (path.size() >= sizeof a.addr.sun_path)
            return false;
    }
    std::memcpy(a.addr.sun_path, path.c_str(), path.size() + 1);
    a.length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + 1);
    return true;
}

fs::path SocketFile(const Device& device, long pid) {
    return device.RunFolder() / (std::to_string(pid) + ".sock");
}

bool WriteAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p{fd, POLLOUT, 0};
            poll(&p, 1, -1);
            continue;
        }
        return false;
    }
    return true;
}

// Reads what is there without waiting; false at the end of the connection or on an error.
bool ReadAvailable(int fd, std::string& into) {
    char buf[65536];
    for (;;) {
        ssize_t n = recv(fd, buf, sizeof buf, MSG_DONTWAIT);
        if (n > 0) {
            into.append(buf, static_cast<std::size_t>(n));
            continue;
        }
        if (n == 0)
            return false;
        if (errno == EINTR)
            continue;
        return errno == EAGAIN || errno == EWOULDBLOCK;
    }
}

void ServeConnection(int fd);

void Watch(const std::shared_ptr<Connection>& conn) {
    int fd = conn->fd;
    EventLoop().WatchReadable(fd, [fd] { ServeConnection(fd); });
}

void Drop(const std::shared_ptr<Connection>& conn) {
    EventLoop().Unwatch(conn->fd);
    close(conn->fd);
    S().incoming.erase(conn->fd);
}

std::string Dispatch(FrameKind kind, const std::string& payload, bool& ok) {
    auto it = Handlers().find(kind);
    if (it == Handlers().end() || !it->second) {
        ok = false;
        return "the process takes no frames of kind " +
               std::to_string(static_cast<std::uint32_t>(kind));
    }
    FrameHandler handler = it->second;
    // A frame handled from inside a reply wait starts a context of its own: what it waits for
    // in turn is a new wait.
    State& s = S();
    int depth = s.waitDepth;
    s.waitDepth = 0;
    std::string reply = handler(payload);
    S().waitDepth = depth;
    ok = true;
    return reply;
}

void Pause(const std::shared_ptr<Connection>& conn) {
    conn->paused = true;
    EventLoop().Unwatch(conn->fd);
    S().paused.push_back(conn->fd);
}

void HandleFrames(const std::shared_ptr<Connection>& conn) {
    State& s = S();
    while (!conn->busy && !conn->paused) {
        Header h;
        if (!DecodeHeader(conn->in, h))
            return;
        if (h.length > kMaxPayload) {
            conn->in.clear();
            conn->ended = true;
            return;
        }
        if (conn->in.size() < kHeaderSize + h.length)
            return;
        auto kind = static_cast<FrameKind>(h.kind);
        if (s.waitDepth > 0 && kind != FrameKind::SendMessage && kind != FrameKind::PostMessage) {
            Pause(conn);
            return;
        }
        std::string payload = conn->in.substr(kHeaderSize, h.length);
        conn->in.erase(0, kHeaderSize + h.length);
        conn->busy = true;
        EventLoop().Unwatch(conn->fd);
        bool ok = false;
        std::string reply = Dispatch(kind, payload, ok);
        if ((h.flags & kWantsReply) && !conn->ended &&
            !WriteAll(conn->fd, EncodeFrame(ok ? kReplyKind : kErrorKind, 0, reply)))
            conn->ended = true;
        conn->busy = false;
        if (!S().incoming.count(conn->fd) || S().incoming[conn->fd] != conn)
            return;  // the endpoint was reset
        if (!conn->ended)
            Watch(conn);
    }
}

void ServeConnection(int fd) {
    State& s = S();
    auto it = s.incoming.find(fd);
    if (it == s.incoming.end())
        return;
    std::shared_ptr<Connection> conn = it->second;
    if (conn->busy || conn->paused)
        return;
    if (!conn->ended && !ReadAvailable(fd, conn->in))
        conn->ended = true;
    HandleFrames(conn);
    if (conn->ended && !conn->busy && !conn->paused && s.incoming.count(fd) &&
        s.incoming[fd] == conn)
        Drop(conn);
}

void AcceptAll() {
    State& s = S();
    while (s.listenFd >= 0) {
        int fd = accept4(s.listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return;
        }
        if (!PeerIsSameUser(fd)) {
            close(fd);
            continue;
        }
        auto conn = std::make_shared<Connection>();
        conn->fd = fd;
        s.incoming[fd] = conn;
        Watch(conn);
    }
}

// Frames held during a wait are handled from the event loop, through a descriptor that the
// loop watches: the end of a wait is still inside the code that waited.
void ResumePaused() {
    State& s = S();
    for (int fd : s.paused) {
        auto it = s.incoming.find(fd);
        if (it == s.incoming.end())
            continue;
        it->second->paused = false;
        Watch(it->second);
        ServeConnection(fd);
    }
    s.paused.clear();
}

void ScheduleResume() {
    State& s = S();
    if (s.paused.empty())
        return;
    if (s.resumeFd < 0) {
        s.resumeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        if (s.resumeFd < 0)
            return;
        EventLoop().WatchReadable(s.resumeFd, [] {
            std::uint64_t count;
            if (read(S().resumeFd, &count, sizeof count) < 0) {
                // Nothing was pending: another round already resumed them.
            }
            ResumePaused();
        });
    }
    std::uint64_t one = 1;
    if (write(s.resumeFd, &one, sizeof one) < 0)
        ResumePaused();
}

class WaitScope {
  public:
    WaitScope() { ++S().waitDepth; }
    ~WaitScope() {
        if (--S().waitDepth == 0)
            ScheduleResume();
    }
};

void SweepStaleSockets(const fs::path& run) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(run, ec)) {
        std::string name = entry.path().filename().string();
        if (name.size() < 6 || name.compare(name.size() - 5, 5, ".sock") != 0)
            continue;
        char* end = nullptr;
        long pid = std::strtol(name.c_str(), &end, 10);
        if (end != name.c_str() + name.size() - 5 || pid <= 0 || pid == getpid())
            continue;
        if (!ProcessStartTime(pid))
            fs::remove(entry.path(), ec);
    }
}

void CloseAtExit() {
    State& s = S();
    if (s.listenFd < 0 || s.owner != getpid())
        return;
    close(s.listenFd);
    s.listenFd = -1;
    unlink(s.socketFile.c_str());
}

void CloseOutgoing(long pid) {
    State& s = S();
    auto it = s.outgoing.find(pid);
    if (it == s.outgoing.end())
        return;
    close(it->second);
    s.outgoing.erase(it);
}

Result<int> ConnectTo(Device& device, long pid) {
    fs::path file = SocketFile(device, pid);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return Status::Error(std::string("no socket: ") + std::strerror(errno));
    Address a;
    if (!MakeAddress(file, a)) {
        close(fd);
        return Status::Error("cannot name " + file.string());
    }
    int rc;
    do {
        rc = connect(fd, reinterpret_cast<const sockaddr*>(&a.addr), a.length);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        int err = errno;
        close(fd);
        bool gone = !ProcessStartTime(pid);
        // Whoever finds the socket of a process that ended removes it.
        if (gone && err == ECONNREFUSED)
            unlink(file.c_str());
        if (gone)
            return Status::Error("process " + std::to_string(pid) + " has ended");
        return Status::Error("process " + std::to_string(pid) +
                             " does not listen: " + std::strerror(err));
    }
    return fd;
}

Result<std::string> AwaitReply(int fd, int timeoutMs) {
    using Clock = std::chrono::steady_clock;
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    WaitScope scope;
    std::string in;
    for (;;) {
        State& s = S();
        std::vector<pollfd> fds{{fd, POLLIN, 0}};
        if (s.listenFd >= 0)
            fds.push_back({s.listenFd, POLLIN, 0});
        for (const auto& [cfd, conn] : s.incoming)
            if (!conn->busy && !conn->paused)
                fds.push_back({cfd, POLLIN, 0});
        int timeout = -1;
        if (timeoutMs >= 0) {
            auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now())
                    .count();
            if (left <= 0)
                return Status::Error("no answer within " + std::to_string(timeoutMs) + " ms");
            timeout = static_cast<int>(left);
        }
        int ready = poll(fds.data(), fds.size(), timeout);
        if (ready < 0 && errno != EINTR)
            return Status::Error(std::string("poll failed: ") + std::strerror(errno));
        if (ready <= 0)
            continue;
        if (fds[0].revents) {
            bool open = ReadAvailable(fd, in);
            Header h;
            if (DecodeHeader(in, h) && in.size() >= kHeaderSize + h.length) {
                std::string payload = in.substr(kHeaderSize, h.length);
                if (h.kind == kReplyKind)
                    return payload;
                return Status::Error(h.kind == kErrorKind ? payload : "a broken answer");
            }
            if (!open)
                return Status::Error("the process ended without answering");
        }
        bool served = false;
        for (std::size_t i = 1; i < fds.size(); ++i) {
            if (!fds[i].revents)
                continue;
            if (fds[i].fd == S().listenFd) {
                AcceptAll();
            } else {
                ServeConnection(fds[i].fd);
                served = true;
            }
        }
        // What a handler wrote inside this process's write batch must not hold the device
        // while this process goes on waiting for another one, which may want to write too.
        if (served) {
            if (Device* device = Device::Current())
                device->Db().FlushBatch();
        }
    }
}

}  // namespace

bool PeerIsSameUser(int connectedSocket) {
    ucred cred{};
    socklen_t length = sizeof cred;
    if (getsockopt(connectedSocket, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0)
        return false;
    return cred.uid == geteuid();
}

void SetFrameHandler(FrameKind kind, FrameHandler handler) {
    Handlers()[kind] = std::move(handler);
    // A process that cannot listen still handles the frames it sends itself; one that needs
    // others to reach it asks EnsureEndpoint for the reason.
    (void)EnsureEndpoint();
}

Status EnsureEndpoint() {
    Device* device = detail::WindowDevice();
    if (!device)
        return Status::Error("no device: " + Device::OpenError());
    State& s = S();
    if (s.listenFd >= 0)
        return {};
    fs::path run = device->RunFolder();
    if (mkdir(run.c_str(), 0700) != 0 && errno != EEXIST)
        return Status::Error("cannot make " + run.string() + ": " + std::strerror(errno));
    // Only this user's processes may reach the endpoints, whatever made the folder.
    chmod(run.c_str(), 0700);
    SweepStaleSockets(run);
    fs::path file = SocketFile(*device, getpid());
    unlink(file.c_str());  // a socket left by an ended process that had this pid
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return Status::Error(std::string("no socket: ") + std::strerror(errno));
    Address a;
    if (!MakeAddress(file, a) ||
        bind(fd, reinterpret_cast<const sockaddr*>(&a.addr), a.length) != 0 ||
        listen(fd, 128) != 0) {
        std::string why = std::strerror(errno);
        close(fd);
        return Status::Error("cannot listen on " + file.string() + ": " + why);
    }
    s.listenFd = fd;
    s.owner = getpid();
    s.socketFile = file.string();
    EventLoop().WatchReadable(fd, [] { AcceptAll(); });
    EndWhenDeviceRemoved();
    static bool hooked = false;
    if (!hooked) {
        hooked = true;
        std::atexit(CloseAtExit);
    }
    return {};
}

Result<std::string> SendFrame(long pid, FrameKind kind, const std::string& payload, bool waitReply,
                              int timeoutMs) {
    Device* device = detail::WindowDevice();
    if (!device)
        return Status::Error("no device: " + Device::OpenError());
    if (pid == getpid()) {
        // A frame to this very process is handled at once: through the socket it would wait
        // for itself.
        bool ok = false;
        std::string reply = Dispatch(kind, payload, ok);
        if (!ok)
            return Status::Error(reply);
        return waitReply ? reply : std::string();
    }
    if (!ProcessStartTime(pid)) {
        unlink(SocketFile(*device, pid).c_str());
        return Status::Error("process " + std::to_string(pid) + " has ended");
    }
    // The receiver may need to write to the device while handling the frame.
    device->Db().FlushBatch();
    State& s = S();
    std::string frame =
        EncodeFrame(static_cast<std::uint32_t>(kind), waitReply ? kWantsReply : 0, payload);
    for (int attempt = 0; attempt < 2; ++attempt) {
        int fd = -1;
        bool temporary = false;
        auto cached = s.outgoing.find(pid);
        if (cached != s.outgoing.end() && !s.outgoingBusy.count(cached->second)) {
            fd = cached->second;
        } else {
            auto made = ConnectTo(*device, pid);
            if (!made)
                return made.status();
            fd = made.value();
            // A connection that is waiting for a reply of an outer call cannot carry this one.
            temporary = cached != s.outgoing.end();
            if (!temporary) {
                if (s.outgoing.size() >= kMaxCachedConnections) {
                    for (auto it = s.outgoing.begin(); it != s.outgoing.end(); ++it) {
                        if (s.outgoingBusy.count(it->second))
                            continue;
                        close(it->second);
                        s.outgoing.erase(it);
                        break;
                    }
                }
                s.outgoing[pid] = fd;
            }
        }
        if (!WriteAll(fd, frame)) {
            // A cached connection to a receiver that has since ended: try once afresh.
            if (temporary)
                close(fd);
            else
                CloseOutgoing(pid);
            continue;
        }
        if (!waitReply) {
            if (temporary)
                close(fd);
            return std::string();
        }
        if (!temporary)
            s.outgoingBusy.insert(fd);
        Result<std::string> reply = AwaitReply(fd, timeoutMs);
        if (temporary) {
            close(fd);
        } else {
            S().outgoingBusy.erase(fd);
            // After a timeout a late answer would be taken for the next request's.
            if (!reply)
                CloseOutgoing(pid);
        }
        return reply;
    }
    return Status::Error("process " + std::to_string(pid) + " cannot be reached");
}

namespace detail {

void ResetEndpoint() {
    State& s = S();
    for (auto& [fd, conn] : s.incoming) {
        EventLoop().Unwatch(fd);
        close(fd);
    }
    s.incoming.clear();
    for (auto& [pid, fd] : s.outgoing)
        close(fd);
    s.outgoing.clear();
    s.outgoingBusy.clear();
    s.paused.clear();
    if (s.listenFd >= 0) {
        EventLoop().Unwatch(s.listenFd);
        close(s.listenFd);
        if (s.owner == getpid())
            unlink(s.socketFile.c_str());
        s.listenFd = -1;
    }
    if (s.resumeFd >= 0) {
        EventLoop().Unwatch(s.resumeFd);
        close(s.resumeFd);
        s.resumeFd = -1;
    }
}

}  // namespace detail

}  // namespace platform
