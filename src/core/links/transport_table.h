#pragma once

#include <optional>
#include <span>

#include <QString>

#include "links/transport_kind.h"

// Every way to a camera the program knows, one row each, beside the codec table: the word a
// camera row names it by, and whether it reaches an endpoint on the network.
struct TransportRow {
    TransportKind kind;
    const char* key;  // "serial", "udp", "tcp", "site", "http", "https"
    bool networked;
};

std::span<const TransportRow> AllTransports();
const TransportRow& TransportFor(TransportKind kind);
// The transport a row's word names; nothing for any other text.
std::optional<TransportKind> TransportWithKey(const QString& key);
