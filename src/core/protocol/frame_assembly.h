#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "protocol/frame_hand_over.h"
#include "protocol/wire_frame.h"

// Bytes received on a link, in arrival order, waiting to be taken off the front as whole
// frames. It holds at most 255 bytes; a byte that finds no room is dropped.
class AssemblyBuffer {
public:
    static constexpr std::size_t kCapacity = 255;

    // Appends bytes while there is room; returns how many were taken.
    std::size_t Append(std::span<const std::uint8_t> bytes);
    // Drops leading bytes until the buffer is empty or starts with the start byte of one of the
    // protocols (0xFF for Pelco-D, 0xA0 for Pelco-P).
    void Resynchronise(Protocols protocols);
    // Removes the front frame's worth of bytes of the protocol and returns them, whatever they
    // are; nothing when fewer are held.
    std::optional<WireFrame> TakeFrame(Protocol protocol);
    // The protocol whose start byte is at the front, among those given.
    std::optional<Protocol> FrontProtocol(Protocols protocols) const;

    std::size_t Count() const { return m_count; }
    std::span<const std::uint8_t> Bytes() const { return {m_bytes, m_count}; }
    bool IsFull() const { return m_count == kCapacity; }
    std::uint8_t Front() const { return m_bytes[0]; }

private:
    std::uint8_t m_bytes[kCapacity] = {};
    std::size_t m_count = 0;
};

// Takes the next whole frame off the front of a buffer of bytes from a line. Bytes before a start
// byte are noise and dropped first, once the shortest frame's worth is held (a shorter buffer
// waits as it is), so that one stray byte costs no frame after it. Nothing while no whole frame is
// there.
std::optional<WireFrame> TakeSynchronisedFrame(AssemblyBuffer& buffer, Protocols protocols);

// Bytes read from the serial line: appended, resynchronised on a start byte once a frame's worth
// is held, and handed over whenever a whole frame is at the front. Whole frames are handed over
// before more bytes are appended, so a burst longer than the buffer loses nothing while the
// window drains it; only a buffer that nobody drains drops what finds no room.
void AssembleSerialBytes(AssemblyBuffer& buffer, std::span<const std::uint8_t> bytes,
                         FrameHandOver* hand_over, Protocols protocols);

// One received datagram: its own bytes, at most one frame's worth of the protocol, are appended;
// a buffer that holds a frame's worth but does not start with the start byte is resynchronised;
// and the window is told, whatever the count. A datagram starting with 0x00 is handled like any
// other.
void AssembleDatagram(AssemblyBuffer& buffer, std::span<const std::uint8_t> datagram,
                      FrameHandOver* hand_over, Protocol protocol);
