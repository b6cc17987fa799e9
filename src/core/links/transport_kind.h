#pragma once

#include <cstdint>

// The ways a message reaches a camera, one per transport of the transport table
// (transport_table.h): the serial line, UDP datagrams, TCP streams.
enum class TransportKind : std::uint8_t { Serial, Udp, Tcp };
