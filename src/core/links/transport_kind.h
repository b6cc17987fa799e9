#pragma once

#include <cstdint>

// The ways a message reaches a camera, one per transport of the transport table
// (transport_table.h): the serial line, UDP datagrams, TCP streams, a site's broker for a keypad
// that is a desk of a site (each message an intent to the site that owns the camera), and HTTP
// and HTTPS requests.
enum class TransportKind : std::uint8_t { Serial, Udp, Tcp, Site, Http, Https };
