// What the client side of the endpoint (EndpointClient.cpp) asks of the server side while this
// process waits for a reply: a requester keeps serving the sent messages that reach it.
#pragma once

#include <poll.h>

#include <string>
#include <vector>

#include "platform/windows/Endpoint.h"

namespace platform::detail {

// Hands a frame to this process's handler of its kind; ok is false (and the reply says why)
// when there is none.
std::string DispatchFrame(FrameKind kind, const std::string& payload, bool& ok);

// Marks this thread as waiting for a reply while it lives: frames other than sent and posted
// messages that arrive meanwhile are held, and handled from the event loop once the outermost
// wait has ended.
class ReplyWait {
  public:
    ReplyWait();
    ~ReplyWait();
    ReplyWait(const ReplyWait&) = delete;
    ReplyWait& operator=(const ReplyWait&) = delete;
};

// The descriptors a wait serves: the listening socket and every connection free to be read.
void AddServedDescriptors(std::vector<pollfd>& fds);
// Serves one of those that is ready; true when it was a connection (whose handlers may have
// written to the device), false for the listening socket.
bool ServeReady(int fd);

}  // namespace platform::detail
