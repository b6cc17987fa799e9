#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <tuple>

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

private:
    constexpr Protocols(bool pelco_d, bool pelco_p) : m_pelco_d(pelco_d), m_pelco_p(pelco_p) {}
    bool m_pelco_d;
    bool m_pelco_p;
};

// How a frame's last byte checks out: right, by the older Pelco-P rule (XOR of bytes 2 to 6,
// which some equipment still follows), or wrong; expected is the byte the frame should end in. A
// frame without bytes, or of another length than its protocol's, is wrong.
struct FrameCheck {
    enum class Verdict { Right, OlderPelcoPRule, Wrong };
    Verdict verdict = Verdict::Right;
    std::uint8_t expected = 0;
};
// A Pelco-P frame's eight bytes: STX, address, data 1 to 4, ETX, check byte.
using PelcoPBytes = std::array<std::uint8_t, 8>;

// A frame as a link carries it: exactly 7 bytes of Pelco-D or 8 of Pelco-P, never another count,
// so that whoever reads one by its protocol stays within its bytes. A value like the frames it
// holds; received bytes are kept as they came, whatever their check byte. A default-made frame
// holds no bytes (what a note on the wire carries).
class WireFrame {
public:
    static constexpr std::size_t kLargest = std::tuple_size_v<PelcoPBytes>;

    WireFrame() = default;
    // A Pelco-D command is a frame of a Pelco-D link as it is.
    WireFrame(const CommandFrame& frame);
    explicit WireFrame(const PelcoPBytes& bytes);
    // The bytes as a frame of the protocol when they are exactly its frame's size; nothing for
    // any other count.
    static std::optional<WireFrame> FromBytes(Protocol protocol,
                                              std::span<const std::uint8_t> bytes);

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
