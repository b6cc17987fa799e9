#include "links/transport_table.h"

#include <array>

namespace {

// A new transport is one more row (and its link in Transports).
constexpr std::array<TransportRow, 6> kTransports{{
    {TransportKind::Serial, "serial", false},
    {TransportKind::Udp, "udp", true},
    {TransportKind::Tcp, "tcp", true},
    {TransportKind::Site, "site", true},
    {TransportKind::Http, "http", true},
    {TransportKind::Https, "https", true},
}};

}  // namespace

std::span<const TransportRow> AllTransports() {
    return kTransports;
}

const TransportRow& TransportFor(TransportKind kind) {
    for (const TransportRow& row : kTransports) {
        if (row.kind == kind) {
            return row;
        }
    }
    return kTransports.front();
}

std::optional<TransportKind> TransportWithKey(const QString& key) {
    for (const TransportRow& row : kTransports) {
        if (key == QLatin1String(row.key)) {
            return row.kind;
        }
    }
    return std::nullopt;
}
