// The server side of the endpoints: this process's listening socket, the connections other
// processes make to it, and the handlers their frames reach.
#include "platform/windows/EndpointServer.h"

#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

#include "platform/base/ProcessIdentity.h"
#include "platform/windows/DeviceRemoval.h"
#include "platform/windows/EndpointClient.h"
#include "platform/windows/EndpointFrames.h"
#include "platform/windows/EventLoop.h"
#include "platform/windows/WindowsInternal.h"

namespace platform {

using namespace detail;

namespace {

namespace fs = std::filesystem;

struct Connection {
    int fd = -1;
    std::string in;
    bool busy = false;    // one of its frames is being handled (its fd is not watched meanwhile)
    bool paused = false;  // holds a frame that waits for the end of a reply wait
    bool ended = false;   // the peer closed it or it failed
};

struct State {
    int listenFd = -1;
    pid_t owner = 0;
    std::string socketFile;
    std::map<int, std::shared_ptr<Connection>> incoming;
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

}  // namespace

std::string detail::DispatchFrame(FrameKind kind, const std::string& payload, bool& ok) {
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

namespace {

void Pause(const std::shared_ptr<Connection>& conn) {
    conn->paused = true;
    EventLoop().Unwatch(conn->fd);
    S().paused.push_back(conn->fd);
}

void HandleFrames(const std::shared_ptr<Connection>& conn) {
    State& s = S();
    while (!conn->busy && !conn->paused) {
        FrameHeader h;
        FrameRead read = PeekFrame(conn->in, h);
        if (read == FrameRead::Partial)
            return;
        if (read == FrameRead::Broken) {
            conn->in.clear();
            conn->ended = true;
            return;
        }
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
        std::string reply = DispatchFrame(kind, payload, ok);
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
    SocketAddress a;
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

namespace detail {

ReplyWait::ReplyWait() {
    ++S().waitDepth;
}

ReplyWait::~ReplyWait() {
    if (--S().waitDepth == 0)
        ScheduleResume();
}

void AddServedDescriptors(std::vector<pollfd>& fds) {
    State& s = S();
    if (s.listenFd >= 0)
        fds.push_back({s.listenFd, POLLIN, 0});
    for (const auto& [cfd, conn] : s.incoming)
        if (!conn->busy && !conn->paused)
            fds.push_back({cfd, POLLIN, 0});
}

bool ServeReady(int fd) {
    if (fd == S().listenFd) {
        AcceptAll();
        return false;
    }
    ServeConnection(fd);
    return true;
}

void ResetEndpoint() {
    State& s = S();
    for (auto& [fd, conn] : s.incoming) {
        EventLoop().Unwatch(fd);
        close(fd);
    }
    s.incoming.clear();
    CloseOutgoingConnections();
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
