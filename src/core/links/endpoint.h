#pragma once

#include <cstdint>
#include <tuple>

#include <QString>

// Where on the network a camera listens: its host (a dotted address, or a name where the
// transport resolves names), its port, and the path of transports that address a resource. An
// empty host is no endpoint: a camera that no device list names.
struct Endpoint {
    QString host;
    std::uint16_t port = 0;
    QString path;

    bool IsSet() const { return !host.isEmpty(); }
    bool operator==(const Endpoint&) const = default;
    bool operator<(const Endpoint& other) const {
        return std::tie(host, port, path) < std::tie(other.host, other.port, other.path);
    }
};
