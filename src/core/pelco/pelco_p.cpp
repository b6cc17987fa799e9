/*
 * Translates commands between Pelco-D's layout and the 8-byte Pelco-P frame in both directions,
 * and computes check bytes and wire addresses. The two layout functions do the bit work and leave
 * the address byte as it is; FromPelcoD and ToPelcoD wrap them and convert between camera number
 * and wire address. Extended commands keep their command and data bytes unchanged, while in the
 * others the focus, iris and camera bits change places.
 */
#include "pelco/pelco_p.h"

#include <array>

#include "pelco/pelco_d.h"

namespace pelco_p {

namespace {

// Pelco-D's command 1 bits and the data 1 bits that carry the same in Pelco-P.
struct MovedBit {
    std::uint8_t pelco_d;
    std::uint8_t pelco_p;
};
constexpr std::array<MovedBit, 6> kCommand1Bits{{
    {pelco_d::kFocusNear, kFocusNear},
    {pelco_d::kIrisOpen, kIrisOpen},
    {pelco_d::kIrisClose, kIrisClose},
    {pelco_d::kCameraOnOff, kCameraOnOff},
    {pelco_d::kAutoScan, kAutoScan},
    {pelco_d::kSense, kCameraOn},
}};

// Both ends are included; a frame that ends before last is XORed as far as it goes.
std::uint8_t XorOf(const WireFrame& frame, std::size_t first, std::size_t last) {
    std::uint8_t check = 0;
    for (std::size_t i = first; i <= last && i < frame.size(); ++i) {
        check ^= frame[i];
    }
    return check;
}

}  // namespace

// For A0 00 00 04 20 00 AF: A0 ^ AF is 0F, ^ 04 is 0B, ^ 20 is 2B, so the check byte is 0x2B.
std::uint8_t CheckByte(const WireFrame& frame) {
    return XorOf(frame, 0, 6);
}

std::uint8_t OlderCheckByte(const WireFrame& frame) {
    return XorOf(frame, 1, 5);
}

// With base 0 camera 1 goes out as 0, with base 1 as 1. The mask keeps the low byte: camera 0 with
// base 0 becomes 255, which CameraNumber turns back into 0.
std::uint8_t WireAddress(int camera, int address_base) {
    return static_cast<std::uint8_t>((camera - 1 + address_base) & 0xFF);
}

int CameraNumber(std::uint8_t wire_address, int address_base) {
    return (wire_address + 1 - address_base) & 0xFF;
}

WireFrame FromPelcoDLayout(const CommandFrame& command) {
    const std::uint8_t command1 = command[2];
    const std::uint8_t command2 = command[3];
    const bool extended = (command2 & pelco_d::kExtendedBit) != 0;
    std::uint8_t data1 = 0;
    std::uint8_t data2 = command2;
    if (!extended) {
        for (const MovedBit& bit : kCommand1Bits) {
            if ((command1 & bit.pelco_d) != 0) {
                data1 |= bit.pelco_p;
            }
        }
        // Focus far is the one moved bit that Pelco-D keeps in command 2, so it is not in the
        // table and has to be cleared from data 2 once data 1 holds it.
        if ((command2 & pelco_d::kFocusFar) != 0) {
            data1 |= kFocusFar;
            data2 = static_cast<std::uint8_t>(command2 & ~pelco_d::kFocusFar);
        }
    } else {
        data1 = command1;
    }
    PelcoPBytes bytes{kStart, command[1], data1, data2, command[4], command[5], kEnd, 0};
    bytes[7] = CheckByte(WireFrame(bytes));
    return WireFrame(bytes);
}

std::optional<CommandFrame> ToPelcoDLayout(const WireFrame& frame) {
    if (frame.size() != kFrameSize || frame[0] != kStart || frame[6] != kEnd) {
        return std::nullopt;
    }
    const std::uint8_t data1 = frame[2];
    const std::uint8_t data2 = frame[3];
    const bool extended = (data2 & pelco_d::kExtendedBit) != 0;
    std::uint8_t command1 = 0;
    std::uint8_t command2 = data2;
    if (!extended) {
        for (const MovedBit& bit : kCommand1Bits) {
            if ((data1 & bit.pelco_p) != 0) {
                command1 |= bit.pelco_d;
            }
        }
        if ((data1 & kFocusFar) != 0) {
            command2 |= pelco_d::kFocusFar;
        }
    } else {
        command1 = data1;
    }
    return BuildCommandFrame(frame[1], command1, command2, frame[4], frame[5]);
}

WireFrame FromPelcoD(const CommandFrame& command, int address_base) {
    CommandFrame at_wire_address = command;
    at_wire_address[1] = WireAddress(command[1], address_base);
    return FromPelcoDLayout(at_wire_address);
}

std::optional<CommandFrame> ToPelcoD(const WireFrame& frame, int address_base) {
    const std::optional<CommandFrame> layout = ToPelcoDLayout(frame);
    if (!layout) {
        return std::nullopt;
    }
    const CommandFrame& c = *layout;
    // Built again rather than patched, so that the checksum covers the camera number instead of
    // the wire address.
    return BuildCommandFrame(static_cast<std::uint8_t>(CameraNumber(frame[1], address_base)), c[2],
                             c[3], c[4], c[5]);
}

}  // namespace pelco_p
