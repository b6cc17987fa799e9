#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "protocol/command_frame.h"

// The two protocols a link can speak, by the settings' protocol index.
enum class Protocol : std::uint8_t { PelcoD = 0, PelcoP = 1 };

// How a protocol's frames look on the wire: the byte each starts with, and their length.
struct FrameShape {
    std::uint8_t start;
    std::size_t size;
};
FrameShape ShapeOf(Protocol protocol);

// The protocols a receiver accepts: a link one, a camera that detects the protocol both.
class Protocols {
public:
    static constexpr Protocols Only(Protocol protocol) {
        return Protocols(protocol == Protocol::PelcoD, protocol == Protocol::PelcoP);
    }
    static constexpr Protocols Both() { return Protocols(true, true); }
    constexpr bool Contains(Protocol protocol) const {
        return protocol == Protocol::PelcoD ? m_pelco_d : m_pelco_p;
    }
    // The shortest frame among them: a buffer holding less cannot hold a whole one.
    std::size_t ShortestFrame() const;

private:
    constexpr Protocols(bool pelco_d, bool pelco_p) : m_pelco_d(pelco_d), m_pelco_p(pelco_p) {}
    bool m_pelco_d;
    bool m_pelco_p;
};

// A frame as a link carries it: 7 bytes of Pelco-D or 8 of Pelco-P. A value like the frames it
// holds; received bytes are kept as they came, whatever their check byte.
class WireFrame {
public:
    static constexpr std::size_t kLargest = 8;

    WireFrame() = default;
    // The first bytes.size() bytes (at most 8) as a frame of the protocol.
    WireFrame(Protocol protocol, std::span<const std::uint8_t> bytes);
    // A Pelco-D command is a frame of a Pelco-D link as it is.
    WireFrame(const CommandFrame& frame) : WireFrame(Protocol::PelcoD, frame) {}

    Protocol GetProtocol() const { return m_protocol; }
    std::size_t size() const { return m_size; }
    const std::uint8_t* data() const { return m_bytes.data(); }
    const std::uint8_t* begin() const { return m_bytes.data(); }
    const std::uint8_t* end() const { return m_bytes.data() + m_size; }
    std::uint8_t operator[](std::size_t index) const { return m_bytes[index]; }
    std::span<const std::uint8_t> Bytes() const { return {m_bytes.data(), m_size}; }

    bool operator==(const WireFrame& other) const {
        return m_protocol == other.m_protocol &&
               std::equal(begin(), end(), other.begin(), other.end());
    }

private:
    std::array<std::uint8_t, kLargest> m_bytes{};
    std::size_t m_size = 0;
    Protocol m_protocol = Protocol::PelcoD;
};
