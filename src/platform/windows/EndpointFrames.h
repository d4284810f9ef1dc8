// What both ends of an endpoint's connection share: the frames on the wire, the socket file of
// a process and the socket calls that move whole frames. The server side is EndpointServer.cpp,
// the client side EndpointClient.cpp.
#pragma once

#include <sys/socket.h>
#include <sys/un.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/storage/Device.h"

namespace platform::detail {

constexpr std::uint32_t kReplyKind = 0x100;
constexpr std::uint32_t kErrorKind = 0x101;
constexpr std::uint32_t kWantsReply = 1;
constexpr std::size_t kHeaderSize = 16;
// Far above any real frame (a window picture is well under this); a longer length is a broken
// or hostile peer, not something to allocate for.
constexpr std::uint64_t kMaxPayload = 64ull << 20;

struct FrameHeader {
    std::uint32_t kind = 0;
    std::uint32_t flags = 0;
    std::uint64_t length = 0;
};

std::string EncodeFrame(std::uint32_t kind, std::uint32_t flags, const std::string& payload);
// False while in holds less than a whole header.
bool DecodeHeader(const std::string& in, FrameHeader& h);

// What the front of a connection's bytes holds: a whole frame (its header in h, its payload the
// h.length bytes after kHeaderSize), less than one so far, or a header no sound peer sends (a
// length past kMaxPayload), after which nothing on the connection can be trusted.
enum class FrameRead { Whole, Partial, Broken };
FrameRead PeekFrame(const std::string& in, FrameHeader& h);

// A socket address for a file. Device folders can lie deeper than a socket address can name,
// so a long path is reached through a descriptor of its folder instead.
struct SocketAddress {
    sockaddr_un addr{};
    socklen_t length = 0;
    int folderFd = -1;
    SocketAddress() = default;
    SocketAddress(const SocketAddress&) = delete;
    SocketAddress& operator=(const SocketAddress&) = delete;
    ~SocketAddress();
};
bool MakeAddress(const std::filesystem::path& file, SocketAddress& a);

// D/run/<pid>.sock.
std::filesystem::path SocketFile(const Device& device, long pid);

// Writes all of bytes, waiting while the socket is full; false when the connection fails.
bool WriteAll(int fd, const std::string& bytes);
// Reads what is there without waiting; false at the end of the connection or on an error.
bool ReadAvailable(int fd, std::string& into);

}  // namespace platform::detail
