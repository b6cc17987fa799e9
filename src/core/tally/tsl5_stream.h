#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "tally/tsl_read.h"

// TSL UMD v5.0 on a byte stream (TCP): each packet begins with DLE/STX (0xFE 0x02), and a DLE
// inside the packet is sent twice. The byte counts inside count the packet's own bytes, not the
// doubled ones, so a packet is whole once PBC + 2 bytes are in after the wrapper is taken off.
// Bytes outside a packet, a DLE followed by anything but DLE or STX, and a packet that a new
// DLE/STX cuts short are refused, and the reading picks up again at the next DLE/STX.
class Tsl5Stream {
public:
    // What the bytes given completed: each packet read, in order, with its error when it could not
    // be.
    std::vector<TslRead> Take(std::span<const std::uint8_t> bytes);

private:
    void Byte(std::uint8_t byte, std::vector<TslRead>& reads);
    void Data(std::uint8_t byte, std::vector<TslRead>& reads);
    void Refuse(const QString& why, std::vector<TslRead>& reads);

    enum class State { Hunting, HuntingAfterDle, InPacket, InPacketAfterDle };
    State m_state = State::Hunting;
    std::vector<std::uint8_t> m_packet;
    // Bytes dropped while hunting, told once when the next packet starts; not told when they
    // are the rest of a packet refused already.
    std::size_t m_skipped = 0;
    bool m_after_refusal = false;
};
