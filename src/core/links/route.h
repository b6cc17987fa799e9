#pragma once

#include <cstdint>
#include <tuple>

#include "links/endpoint.h"
#include "links/transport_kind.h"
#include "protocol/frame_format.h"

// The way one message reaches its camera: the transport, the endpoint on the network, the
// protocol it is encoded in (with the site's numbering) and the camera's address on that wire. A
// stop must take the same way as the motion it ends, or the camera that moves never hears it.
struct Route {
    TransportKind transport = TransportKind::Serial;
    Endpoint endpoint;  // not for the serial line
    FrameFormat format;
    int wire_address = 0;

    bool operator==(const Route&) const = default;
    bool operator<(const Route& other) const {
        return std::tie(transport, endpoint, format.protocol, wire_address) <
               std::tie(other.transport, other.endpoint, other.format.protocol, other.wire_address);
    }
};

// Whether the route leads anywhere: the serial line always does, the network only to an endpoint.
inline bool HasRoute(const Route& route) {
    return route.transport == TransportKind::Serial || route.endpoint.IsSet();
}
