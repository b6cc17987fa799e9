#pragma once

#include <cstdint>

#include <QString>

// IPv4 addresses are kept in two forms. The network form has the first octet of the dotted text
// in its lowest byte, as the sockets interface stores it in memory on the little-endian machines
// the stored settings come from; the host form has the first octet in its highest byte.
using NetworkAddress = std::uint32_t;
using HostAddress = std::uint32_t;

inline constexpr NetworkAddress kInvalidInetAddress = 0xFFFFFFFFu;

// Dotted text to network form with the classic inet_addr rules: one to four parts, each
// decimal, octal (leading 0) or hex (0x); the last part fills the remaining bytes; trailing
// white space ends the text. A text it rejects gives all bits set (255.255.255.255).
NetworkAddress InetAddr(const QString& text);

// Network form to dotted decimal text.
QString InetNtoa(NetworkAddress address);

// Converts between the network and the host form (a byte swap, both ways).
std::uint32_t SwapAddressBytes(std::uint32_t address);

// The address in the order Qt's QHostAddress takes it (first octet highest).
inline HostAddress ToHostOrder(NetworkAddress address) {
    return SwapAddressBytes(address);
}
