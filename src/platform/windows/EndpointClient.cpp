// The client side of the endpoints: frames sent to other processes of the device, over one
// cached connection per receiver, and the wait for a reply.
#include "platform/windows/EndpointClient.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "platform/base/ProcessIdentity.h"
#include "platform/windows/Endpoint.h"
#include "platform/windows/EndpointFrames.h"
#include "platform/windows/EndpointServer.h"
#include "platform/windows/WindowsInternal.h"

namespace platform {

using namespace detail;

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMaxCachedConnections = 16;

struct Outgoing {
    std::map<long, int> connections;  // receiver pid -> connection
    std::set<int> busy;               // waiting for a reply on it
};

Outgoing& O() {
    static Outgoing outgoing;
    return outgoing;
}

void CloseOutgoing(long pid) {
    Outgoing& o = O();
    auto it = o.connections.find(pid);
    if (it == o.connections.end())
        return;
    close(it->second);
    o.connections.erase(it);
}

Result<int> ConnectTo(Device& device, long pid) {
    fs::path file = SocketFile(device, pid);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return Status::Error(std::string("no socket: ") + std::strerror(errno));
    SocketAddress a;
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
    ReplyWait wait;
    std::string in;
    for (;;) {
        std::vector<pollfd> fds{{fd, POLLIN, 0}};
        AddServedDescriptors(fds);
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
            FrameHeader h;
            FrameRead read = PeekFrame(in, h);
            if (read == FrameRead::Broken)
                return Status::Error("a broken answer");
            if (read == FrameRead::Whole) {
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
            if (fds[i].revents && ServeReady(fds[i].fd))
                served = true;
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

Result<std::string> SendFrame(long pid, FrameKind kind, const std::string& payload, bool waitReply,
                              int timeoutMs) {
    Device* device = detail::WindowDevice();
    if (!device)
        return Status::Error("no device: " + Device::OpenError());
    if (pid == getpid()) {
        // A frame to this very process is handled at once: through the socket it would wait
        // for itself.
        bool ok = false;
        std::string reply = DispatchFrame(kind, payload, ok);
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
    Outgoing& o = O();
    std::string frame =
        EncodeFrame(static_cast<std::uint32_t>(kind), waitReply ? kWantsReply : 0, payload);
    for (int attempt = 0; attempt < 2; ++attempt) {
        int fd = -1;
        bool temporary = false;
        auto cached = o.connections.find(pid);
        if (cached != o.connections.end() && !o.busy.count(cached->second)) {
            fd = cached->second;
        } else {
            fd = MXB_TRY(ConnectTo(*device, pid));
            // A connection that is waiting for a reply of an outer call cannot carry this one.
            temporary = cached != o.connections.end();
            if (!temporary) {
                if (o.connections.size() >= kMaxCachedConnections) {
                    for (auto it = o.connections.begin(); it != o.connections.end(); ++it) {
                        if (o.busy.count(it->second))
                            continue;
                        close(it->second);
                        o.connections.erase(it);
                        break;
                    }
                }
                o.connections[pid] = fd;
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
            o.busy.insert(fd);
        Result<std::string> reply = AwaitReply(fd, timeoutMs);
        if (temporary) {
            close(fd);
        } else {
            O().busy.erase(fd);
            // After a timeout a late answer would be taken for the next request's.
            if (!reply)
                CloseOutgoing(pid);
        }
        return reply;
    }
    return Status::Error("process " + std::to_string(pid) + " cannot be reached");
}

namespace detail {

void CloseOutgoingConnections() {
    Outgoing& o = O();
    for (auto& [pid, fd] : o.connections)
        close(fd);
    o.connections.clear();
    o.busy.clear();
}

}  // namespace detail

}  // namespace platform
