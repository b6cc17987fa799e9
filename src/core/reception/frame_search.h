#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "protocol/wire_frame.h"

// The one framing rule every reader of received bytes follows (the links, the relay, the virtual
// cameras, the tool's monitor and decoder). At a start byte of a protocol the reader accepts (0xFF
// Pelco-D, 0xA0 Pelco-P) the protocol's frame's worth of bytes is a frame only when it holds:
// Pelco-P's end byte 0xAF at index 6, and the check byte (Pelco-D: the sum of bytes 1 to 5 modulo
// 256; Pelco-P: the XOR of bytes 0 to 6, or by the older rule of bytes 1 to 5). When it does not,
// the reader moves on by that one start byte, never by a frame: a frame that starts inside it
// (after a stray start byte, or after a frame cut short on the line) is still read.
struct FrameSearch {
    enum class Found {
        // A frame that holds, at offset; the bytes before it are noise.
        Frame,
        // A start byte at offset whose frame's worth does not hold: the bytes through offset are
        // dropped, and the search goes on from the byte after it.
        BadCandidate,
        // A start byte at offset with less than its frame's worth after it: wait for more bytes;
        // the bytes before it are noise.
        Partial,
        // No start byte at all: every byte is noise.
        Nothing,
    };
    Found found = Found::Nothing;
    std::size_t offset = 0;
    // For Frame and BadCandidate: the frame's worth of bytes at offset.
    WireFrame frame;
};

// What lies at the front of the bytes, by the rule above, among the protocols given.
FrameSearch SearchFrame(std::span<const std::uint8_t> bytes, Protocols protocols);

// Whether a frame holds its end byte (Pelco-P) and its check byte, by either Pelco-P rule.
bool FrameHolds(const WireFrame& frame);
