/*
 * Packs a kind, flags and payload into one string and moves such strings over Unix stream sockets.
 * A sender hands EncodeFrame's result to WriteAll; a receiver gathers bytes with ReadAvailable and
 * asks PeekFrame whether a whole frame is in front, which the caller then cuts off. Header fields
 * travel in host byte order, as both ends share a machine.
 */
#include "platform/windows/EndpointFrames.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform::detail {

namespace fs = std::filesystem;

std::string EncodeFrame(std::uint32_t kind, std::uint32_t flags, const std::string& payload) {
    FrameHeader h{kind, flags, payload.size()};
    std::string frame(kHeaderSize, '\0');
    std::memcpy(frame.data(), &h.kind, 4);
    std::memcpy(frame.data() + 4, &h.flags, 4);
    std::memcpy(frame.data() + 8, &h.length, 8);
    return frame + payload;
}

bool DecodeHeader(const std::string& in, FrameHeader& h) {
    if (in.size() < kHeaderSize)
        return false;
    std::memcpy(&h.kind, in.data(), 4);
    std::memcpy(&h.flags, in.data() + 4, 4);
    std::memcpy(&h.length, in.data() + 8, 8);
    return true;
}

FrameRead PeekFrame(const std::string& in, FrameHeader& h) {
    if (!DecodeHeader(in, h))
        return FrameRead::Partial;
    if (h.length > kMaxPayload)
        return FrameRead::Broken;
    // The subtraction cannot wrap, since DecodeHeader found a full header. With length 10, 25
    // bytes are Partial and 26 are Whole.
    return in.size() - kHeaderSize >= h.length ? FrameRead::Whole : FrameRead::Partial;
}

SocketAddress::~SocketAddress() {
    if (folderFd >= 0)
        close(folderFd);
}

bool MakeAddress(const fs::path& file, SocketAddress& a) {
    std::string path = file.string();
    a.addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof a.addr.sun_path) {
        // The name becomes, say, /proc/self/fd/7/1234.sock, which resolves only while the
        // descriptor is open, so a must outlive the bind or connect.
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
            // A hang-up or error also ends this unlimited wait; the next send then reports it.
            pollfd p{fd, POLLOUT, 0};
            poll(&p, 1, -1);
            continue;
        }
        return false;
    }
    return true;
}

bool ReadAvailable(int fd, std::string& into) {
    char buf[65536];
    for (;;) {
        ssize_t n = recv(fd, buf, sizeof buf, MSG_DONTWAIT);
        if (n > 0) {
            into.append(buf, static_cast<std::size_t>(n));
            continue;
        }
        // Bytes appended before the end stay in into, so frames sent just before a close can still
        // be handled.
        if (n == 0)
            return false;
        if (errno == EINTR)
            continue;
        return errno == EAGAIN || errno == EWOULDBLOCK;
    }
}

}  // namespace platform::detail
