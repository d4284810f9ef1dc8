// The client side's connections to other processes (EndpointClient.cpp), which the endpoint's
// reset closes with the rest.
#pragma once

namespace platform::detail {

void CloseOutgoingConnections();

}  // namespace platform::detail
