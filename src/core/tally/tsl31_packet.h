#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "tally/tsl_read.h"

// TSL UMD protocol v3.1 over UDP: each datagram one or more 18-byte display messages:
//
//   byte 0     the header: the display's address (0-126) + 0x80
//   byte 1     control: bits 0-3 tally 1-4, bits 4-5 brightness, bit 6 reserved, bit 7 clear
//   bytes 2-17 the display's 16 characters of text
//
// Tally 1 is the program lamp and tally 2 the preview lamp, as switchers send them; tallies 3
// and 4 say nothing of the camera.
namespace tsl31 {

inline constexpr std::size_t kMessageSize = 18;
inline constexpr int kHighestAddress = 126;

// Reads the datagram, whole or not at all.
TslRead ReadPacket(std::span<const std::uint8_t> datagram);

}  // namespace tsl31
