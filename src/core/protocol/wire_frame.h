#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <tuple>

#include "pelco/command_frame.h"

// The protocols the program speaks. Pelco-D and Pelco-P are also the settings' protocol index of
// the links (0 and 1); VISCA is chosen per camera. VISCA over IP is VISCA in a header with a
// sequence number, on UDP. ONVIF is SOAP over HTTP: its commands are requests its session makes,
// never frames.
enum class Protocol : std::uint8_t {
    PelcoD = 0,
    PelcoP = 1,
    Visca = 2,
    ViscaOverIp = 3,
    Onvif = 4
};

// How many bytes of a protocol's frame lie at the front of some bytes: none (the first byte
// starts no frame), too few yet, or a frame's worth of the given size, which may or may not hold.
struct FrameExtent {
    enum class Kind { NoStart, Partial, Whole };
    Kind kind = Kind::NoStart;
    std::size_t size = 0;
};

// The protocols a receiver accepts: a link its own (and those of the cameras on its line), a
// camera that detects the protocol both of the Pelco family.
class Protocols {
public:
    static constexpr Protocols Only(Protocol protocol) { return Protocols(Bit(protocol)); }
    static constexpr Protocols Both() {
        return Protocols(Bit(Protocol::PelcoD) | Bit(Protocol::PelcoP));
    }
    constexpr bool Contains(Protocol protocol) const { return (m_bits & Bit(protocol)) != 0; }
    // These and one more.
    constexpr Protocols With(Protocol protocol) const { return Protocols(m_bits | Bit(protocol)); }

private:
    static constexpr unsigned Bit(Protocol protocol) {
        return 1U << static_cast<unsigned>(protocol);
    }
    explicit constexpr Protocols(unsigned bits) : m_bits(bits) {}
    unsigned m_bits;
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

// A frame as a link carries it: exactly 7 bytes of Pelco-D or 8 of Pelco-P, a VISCA message of 3 to
// 16 bytes, or one in its 8-byte IP header; never another count, so that whoever reads one by its
// protocol stays within its bytes. A value like the frames it
// holds; received bytes are kept as they came, whatever their check byte. A default-made frame
// holds no bytes (what a note on the wire carries).
class WireFrame {
public:
    static constexpr std::size_t kLargest = 24;

    WireFrame() = default;
    // A Pelco-D command is a frame of a Pelco-D link as it is.
    WireFrame(const CommandFrame& frame);
    explicit WireFrame(const PelcoPBytes& bytes);
    // The bytes as a frame of the protocol when its frames have that size; nothing for any other
    // count.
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
