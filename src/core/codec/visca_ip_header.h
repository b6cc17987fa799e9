#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// VISCA over IP: every datagram is an 8-byte header, then a payload of 1 to 16 bytes (a VISCA
// message, or a control message of its own). The header holds the payload's type (2 bytes), its
// length (2 bytes) and a sequence number (4 bytes), all big-endian; the camera answers with the
// sequence number of the message it answers, which is how replies are matched to what was sent.
namespace visca {

constexpr std::uint16_t kViscaOverIpPort = 52381;
constexpr std::size_t kIpHeaderSize = 8;
constexpr std::size_t kLongestIpPayload = 16;

enum class PayloadType : std::uint16_t {
    Command = 0x0100,
    Inquiry = 0x0110,
    Reply = 0x0111,
    DeviceSetting = 0x0120,
    Control = 0x0200,
    ControlReply = 0x0201,
};

struct Datagram {
    PayloadType type = PayloadType::Command;
    std::uint32_t sequence = 0;
    std::vector<std::uint8_t> payload;
    bool operator==(const Datagram&) const = default;
};

// The payload behind its header; nothing for a payload that is empty or longer than 16 bytes.
std::optional<std::vector<std::uint8_t>> Wrap(PayloadType type, std::uint32_t sequence,
                                              std::span<const std::uint8_t> payload);
// The header's fields and the payload; nothing when the header does not hold: fewer bytes than a
// header and one payload byte, a length outside 1..16 or other than the bytes that follow, or a
// type not in the table.
std::optional<Datagram> Unwrap(std::span<const std::uint8_t> datagram);

// Control messages: the controller resets the camera's sequence number (a control command whose
// payload is 01; the camera takes 0 as the next number whatever the header says) and the camera
// acknowledges it (a control reply 01); the camera reports a sequence number it did not expect
// (0F 01) or a message type it does not know (0F 02).
enum class Control { SequenceReset, SequenceResetAck, SequenceNumberError, MessageTypeError };
std::vector<std::uint8_t> ControlDatagram(Control control, std::uint32_t sequence = 0);
std::optional<Control> ControlOf(const Datagram& datagram);

}  // namespace visca
