#pragma once

#include <cstdint>

#include <QStringList>

// The remote control API as the operator set it, kept in the store's "RemoteControl" group. Off
// until turned on; loopback only unless all interfaces are asked for. The token is not here: it
// lives in a file of its own that only the user can read.
struct RemoteSettings {
    bool enabled = false;
    std::uint16_t port = 8961;
    bool all_interfaces = false;
    // Names the keypad is reached by beside localhost and its addresses ("studio-pc.local"), and
    // the web pages whose requests are taken ("http://panel.local:8080"): none unless listed.
    QStringList host_names;
    QStringList origins;

    bool operator==(const RemoteSettings&) const = default;
};
