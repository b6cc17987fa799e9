#pragma once

#include "protocol/frame_format.h"
#include "settings/inet_address.h"

// Which link a frame takes.
enum class LinkKind : std::uint8_t { Serial, Network, Tcp };

// The way one frame reaches its camera: the link, the endpoint on the network, the protocol it
// was encoded in and the camera's address on that wire. A stop must take the same way as the
// motion it ends, or the camera that moves never hears it.
struct Route {
    LinkKind link = LinkKind::Serial;
    NetworkAddress endpoint = 0;  // network and TCP only
    std::uint16_t port = 0;       // network and TCP only; 0 is the settings' port (network)
    FrameFormat format;
    int wire_address = 0;

    bool operator==(const Route&) const = default;
};
