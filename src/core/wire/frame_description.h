#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include <QString>

#include "pelco/command_frame.h"
#include "protocol/wire_frame.h"

// One find of a scan: a frame that holds, or the frame's worth after a start byte that does not
// hold (the scan went on from the byte after that start byte).
struct ScannedFrame {
    std::size_t offset = 0;
    WireFrame frame;
    bool holds = false;
};

struct FrameScan {
    // Frames that hold and start bytes whose frame does not, in the order of their start bytes.
    std::vector<ScannedFrame> found;
    // Bytes that are part of no frame that holds: noise, and start bytes whose frame does not
    // hold with whatever follows them up to the next frame.
    std::size_t skipped_bytes = 0;
    // A start byte at the end with less than its frame's worth after it, and those bytes.
    std::size_t trailing_bytes = 0;

    // The frames that hold, in order.
    std::vector<WireFrame> Frames() const;
};

// Finds frames the way every reader does (frame_search.h), in bytes that may mix both protocols:
// only frames whose end and check bytes hold, moving on by one byte past a start byte whose frame
// does not. Only the protocols given count.
FrameScan ScanFrames(std::span<const std::uint8_t> bytes, Protocols protocols = Protocols::Both());

// A Pelco-D command in plain words, such as "address 1: pan left, pan speed 31" or
// "address 64: go to preset 255". Commands it does not know are shown as raw bytes.
QString DescribeCommand(const CommandFrame& command);

// A frame of either protocol in plain words: a Pelco-D frame as its command, a Pelco-P frame as
// the command it carries for its camera ("Pelco P camera 1 (address 0): pan left, ...").
QString DescribeFrame(const WireFrame& frame, int pelco_p_address_base = 0);

// One line for a received frame: its bytes, the frame in plain words, and a note when its
// checksum or check byte is wrong ("FF 01 00 04 1F 00 24  address 1: pan left, pan speed 31"),
// or what its seventh byte is when a Pelco-P frame lacks its end byte there.
QString FrameReport(const WireFrame& frame, int pelco_p_address_base = 0);

// "FF 01 00 04 1F 00 24"
QString FrameToHex(std::span<const std::uint8_t> bytes);
inline QString FrameToHex(const CommandFrame& frame) {
    return FrameToHex(std::span<const std::uint8_t>(frame));
}
inline QString FrameToHex(const WireFrame& frame) {
    return FrameToHex(frame.Bytes());
}
