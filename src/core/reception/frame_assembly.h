#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "protocol/wire_frame.h"
#include "reception/frame_hand_over.h"

// Bytes received on a link, in arrival order, waiting to be taken off the front as whole
// frames. It holds at most 255 bytes; a byte that finds no room is dropped.
class AssemblyBuffer {
public:
    static constexpr std::size_t kCapacity = 255;

    // Appends bytes while there is room; returns how many were taken.
    std::size_t Append(std::span<const std::uint8_t> bytes);
    // Removes the first count bytes, or all when fewer are held.
    void Drop(std::size_t count);

    std::size_t Count() const { return m_count; }
    std::span<const std::uint8_t> Bytes() const { return {m_bytes, m_count}; }
    bool IsFull() const { return m_count == kCapacity; }
    std::size_t Room() const { return kCapacity - m_count; }

private:
    std::uint8_t m_bytes[kCapacity] = {};
    std::size_t m_count = 0;
};

// What was taken off the front of a buffer by the framing rule (frame_search.h): a frame that
// holds, or the frame's worth after a start byte that does not hold (only that start byte left
// the buffer; the bytes after it are read again).
struct TakenFrame {
    WireFrame frame;
    bool holds = false;
};

// Takes the front of the buffer by the framing rule: noise before a start byte is dropped, then a
// frame that holds is removed whole, or a start byte whose frame's worth does not hold is removed
// alone. Nothing when no frame's worth is at the front: a partial frame waits there.
std::optional<TakenFrame> TakeFrameOrBadCandidate(AssemblyBuffer& buffer, Protocols protocols);

// Takes the next frame that holds off the front of the buffer, dropping noise and start bytes
// whose frame does not hold one byte at a time, so that neither costs a good frame after it.
// Nothing while no such frame is there; a partial frame waits at the front.
std::optional<WireFrame> TakeSynchronisedFrame(AssemblyBuffer& buffer, Protocols protocols);

// Bytes read from the serial line: appended, noise and start bytes whose frame does not hold
// dropped by the framing rule, and handed over whenever a frame that holds is at the front.
// Whole frames are handed over before more bytes are appended, so a burst longer than the buffer
// loses nothing while the window drains it; only a buffer that nobody drains drops what finds no
// room.
void AssembleSerialBytes(AssemblyBuffer& buffer, std::span<const std::uint8_t> bytes,
                         FrameHandOver* hand_over, Protocols protocols);

// One received datagram, framed on its own: the first frame of the protocol that holds within its
// bytes is appended (when the buffer has room for all of it), nothing else, so that a datagram's
// bytes never join another's. The window is told whatever was appended. A datagram starting with
// 0x00 is handled like any other.
void AssembleDatagram(AssemblyBuffer& buffer, std::span<const std::uint8_t> datagram,
                      FrameHandOver* hand_over, Protocol protocol);
