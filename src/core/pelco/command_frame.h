#pragma once

#include <array>
#include <cstdint>

#include "pelco/pelco_d.h"

// One Pelco-D frame in wire order: sync 0xFF, address, command 1, command 2, data 1, data 2,
// checksum.
using CommandFrame = std::array<std::uint8_t, 7>;

inline constexpr std::uint8_t kSyncByte = pelco_d::kSync;

// The checksum is the 8-bit wrap-around sum of bytes 1 to 5; the sync byte is not part of it.
std::uint8_t FrameChecksum(const CommandFrame& frame);

CommandFrame BuildCommandFrame(std::uint8_t address, std::uint8_t command1, std::uint8_t command2,
                               std::uint8_t data1, std::uint8_t data2);
