#pragma once

#include <cstdint>
#include <optional>

#include <QString>

#include "protocol/wire_frame.h"
#include "settings/inet_address.h"

// How one camera is reached when it is not reached the way the links' settings reach every
// camera: a Pelco-D dome on the serial line beside VISCA cameras on the LAN, say. Kept in the
// store's "Cameras" group, one value per camera number, as text the operator can read and type:
//
//   visca-ip udp 10.0.0.12:52381     VISCA over IP (its camera is always address 1)
//   visca udp 10.0.0.13:1259         VISCA without the IP header, in datagrams
//   visca serial address 3           the third camera of a VISCA chain on the serial line
//   visca tcp 10.0.0.14:5678         VISCA without the IP header, on a TCP connection
//   pelco-d udp 10.0.0.5:6000 address 9
//   visca-ip udp 10.0.0.12:52381 name "Pulpit left" poll off
//
// After the way, in any order and each at most once: "address N", "name NAME" (in double quotes
// when it has spaces; unquoted, it runs up to the next of these words) and "poll on|off".
struct CameraRow {
    enum class Way : std::uint8_t { Serial, Udp, Tcp };

    CameraRow() = default;
    // A row as its way gives it, {protocol, way, host, port, wire address}; no name, polled.
    CameraRow(Protocol protocol, Way way, HostAddress host, std::uint16_t port,
              int wire_address = 0)
        : protocol(protocol), way(way), host(host), port(port), wire_address(wire_address) {}

    Protocol protocol = Protocol::PelcoD;
    Way way = Way::Udp;
    HostAddress host = 0;    // Udp and Tcp
    std::uint16_t port = 0;  // Udp and Tcp
    // The camera's address on its wire; 0 leaves it to the protocol (the camera number, or 1
    // for VISCA over IP).
    int wire_address = 0;
    // The operator's label for the camera ("Pulpit left"); may be empty.
    QString name;
    // Whether the keypad may ask the camera where it points. Off for a camera that should hear
    // nothing but the operator's own commands.
    bool poll = true;

    bool operator==(const CameraRow&) const = default;
};

// The highest camera number a row can be for.
inline constexpr int kHighestRowCamera = 255;
// The longest name a row keeps: enough for a label, short enough for the keypad's lists.
inline constexpr int kLongestCameraName = 32;

// Why a text cannot be a camera's name (too long, a double quote, a control character, space at
// either end); nothing when it can.
std::optional<QString> CameraNameProblem(const QString& name);

// The row a text gives; nothing for a text that is not one.
std::optional<CameraRow> ParseCameraRow(const QString& text);
// The row as stored; parsing it gives the row back.
QString CameraRowText(const CameraRow& row);
