// A process's endpoint: the Unix socket D/run/<pid>.sock through which other processes of the
// device reach it (window messages, telephony events, automation). Only processes of the same
// user may connect. Frames carry a kind and a payload; a request may wait for a reply, and
// while it waits the requester keeps serving the sent messages that reach its own endpoint.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/base/Result.h"

namespace platform {

enum class FrameKind : std::uint32_t {
    SendMessage = 1,  // a sent window message: waits for the LRESULT
    PostMessage = 2,  // a posted window message: queued by the receiver
    LineEvent = 3,    // a telephony event for a line opened with monitor rights
    Automation = 4,   // a window automation request: waits for the answer text
};

// Handles one frame of a kind and gives the reply payload (ignored for frames sent without
// waiting). Runs on the receiving process's thread, from its event loop. Setting a handler
// makes the endpoint (when it can be made: see EnsureEndpoint), so frames of that kind can
// arrive.
using FrameHandler = std::function<std::string(const std::string& payload)>;
void SetFrameHandler(FrameKind kind, FrameHandler handler);

// Makes sure this process listens (creating D/run/<pid>.sock on first use).
Status EnsureEndpoint();

// Frames are a 16-byte header (kind, flags, payload length, in host order: both ends run on this
// host) and the payload; a reply travels back on the same connection. A sender keeps one
// connection per receiver, so frames from one process reach another in the order they were
// sent. While a requester waits, frames of other kinds than SendMessage and PostMessage that
// reach it are held and handled from its event loop after the wait, never inside it.
//
// Sends a frame to a live process of the device. With waitReply the call returns the reply
// (serving this process's own sent messages meanwhile); without it, once the frame is handed
// over. Fails when the process is gone or does not answer within timeoutMs (-1: no limit).
Result<std::string> SendFrame(long pid, FrameKind kind, const std::string& payload, bool waitReply,
                              int timeoutMs = -1);

// The check an endpoint makes of every connection: the connecting process runs as the same
// user as this one (SO_PEERCRED).
bool PeerIsSameUser(int connectedSocket);

}  // namespace platform
