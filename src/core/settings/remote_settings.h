#pragma once

#include <cstdint>

// The remote control API as the operator set it, kept in the store's "RemoteControl" group. Off
// until turned on; loopback only unless all interfaces are asked for. The token is not here: it
// lives in a file of its own that only the user can read.
struct RemoteSettings {
    bool enabled = false;
    std::uint16_t port = 8961;
    bool all_interfaces = false;

    bool operator==(const RemoteSettings&) const = default;
};
