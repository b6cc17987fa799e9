#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include <QString>

#include "protocol/command_frame.h"

struct FrameScan {
    std::vector<CommandFrame> frames;
    std::size_t skipped_bytes = 0;   // bytes dropped while looking for the sync byte
    std::size_t trailing_bytes = 0;  // bytes after the last whole frame
};

// Finds frames the way a line monitor does: skip to a sync byte 0xFF, take 7 bytes whatever
// their checksum, go on after them.
FrameScan ScanFrames(std::span<const std::uint8_t> bytes);

// The frame in plain words, such as "address 1: pan left, pan speed 31" or
// "address 64: go to preset 255". Commands it does not know are shown as raw bytes.
QString DescribeFrame(const CommandFrame& frame);

// One line for a received frame: its bytes, the frame in plain words, and a note when the
// checksum is wrong ("FF 01 00 04 1F 00 24  address 1: pan left, pan speed 31").
QString FrameReport(const CommandFrame& frame);

// "FF 01 00 04 1F 00 24"
QString FrameToHex(const CommandFrame& frame);
