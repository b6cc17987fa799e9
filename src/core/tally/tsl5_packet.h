#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "tally/tsl_read.h"

// TSL UMD protocol v5.0, one packet as a UDP datagram carries it (for TCP, unwrapped first by
// Tsl5Stream). All 16-bit fields little-endian:
//
//   PBC (16)  the byte count of the rest of the packet
//   VER (8)   minor version (0 for 5.00)
//   FLAGS (8) bit 0: text in UTF-16LE rather than ASCII; bit 1: screen control data follows
//             instead of display messages
//   SCREEN (16)
//   then display messages, each: INDEX (16; 0xFFFF every display), CONTROL (16), and LENGTH (16)
//   with that many bytes of text (or, when CONTROL bit 15 is set, of control data).
//
// CONTROL bits 0-1, 2-3 and 4-5 are the right-hand, text and left-hand tally lamps (0 off,
// 1 red, 2 green, 3 amber), 6-7 the brightness. A red or amber lamp puts the source on program,
// a green one on preview; program outranks preview.
namespace tsl5 {

// The longest packet the protocol allows.
inline constexpr std::size_t kLongestPacket = 2048;
inline constexpr int kBroadcastIndex = 0xFFFF;

// Reads the packet; a screen control packet addresses no display. The packet must be whole:
// its byte count is that of the bytes given.
TslRead ReadPacket(std::span<const std::uint8_t> packet);

}  // namespace tsl5
