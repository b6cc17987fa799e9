#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include <QString>

#include "protocol/command_frame.h"
#include "protocol/wire_frame.h"

struct FrameScan {
    std::vector<WireFrame> frames;
    std::size_t skipped_bytes = 0;   // bytes dropped while looking for a start byte
    std::size_t trailing_bytes = 0;  // bytes after the last whole frame
};

// Finds frames the way a line monitor does, in bytes that may mix both protocols: at 0xFF the 7
// bytes of a Pelco-D frame whatever their checksum, at 0xA0 the 8 bytes of a Pelco-P frame when
// the seventh is its end byte 0xAF; any other byte is skipped. Only the protocols given count.
FrameScan ScanFrames(std::span<const std::uint8_t> bytes, Protocols protocols = Protocols::Both());

// A Pelco-D command in plain words, such as "address 1: pan left, pan speed 31" or
// "address 64: go to preset 255". Commands it does not know are shown as raw bytes.
QString DescribeCommand(const CommandFrame& command);

// A frame of either protocol in plain words: a Pelco-D frame as its command, a Pelco-P frame as
// the command it carries for its camera ("Pelco P camera 1 (address 0): pan left, ...").
QString DescribeFrame(const WireFrame& frame, int pelco_p_address_base = 0);

// One line for a received frame: its bytes, the frame in plain words, and a note when its
// checksum or check byte is wrong ("FF 01 00 04 1F 00 24  address 1: pan left, pan speed 31").
QString FrameReport(const WireFrame& frame, int pelco_p_address_base = 0);

// "FF 01 00 04 1F 00 24"
QString FrameToHex(std::span<const std::uint8_t> bytes);
inline QString FrameToHex(const CommandFrame& frame) {
    return FrameToHex(std::span<const std::uint8_t>(frame));
}
inline QString FrameToHex(const WireFrame& frame) {
    return FrameToHex(frame.Bytes());
}
