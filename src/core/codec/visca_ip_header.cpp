/*
 * Puts payloads behind the VISCA-over-IP header and takes them out again, holding both ways to one
 * length rule. Wrap and Unwrap deal with the header and do not look at what the payload means;
 * ControlDatagram and ControlOf sit above them and map control messages to payload bytes and back.
 * Sequence numbers are passed through unchanged, so counting them is left to the caller.
 */
#include "codec/visca_ip_header.h"

#include <algorithm>
#include <array>

namespace visca {

namespace {

constexpr std::uint8_t kReset = 0x01;
// The same byte as kReset; only the payload type tells the two apart.
constexpr std::uint8_t kResetAck = 0x01;
constexpr std::uint8_t kError = 0x0F;
constexpr std::uint8_t kSequenceNumberError = 0x01;
constexpr std::uint8_t kMessageTypeError = 0x02;

// Unwrap accepts just these, so a type added to PayloadType must be added here as well.
constexpr std::array kPayloadTypes{PayloadType::Command, PayloadType::Inquiry,
                                   PayloadType::Reply,   PayloadType::DeviceSetting,
                                   PayloadType::Control, PayloadType::ControlReply};

// The highest of the size bytes goes first, so a length of 9 in 2 bytes is 00 09. Bits above them
// are dropped.
void AppendBigEndian(std::vector<std::uint8_t>& bytes, std::uint32_t value, int size) {
    for (int shift = 8 * (size - 1); shift >= 0; shift -= 8) {
        bytes.push_back(static_cast<std::uint8_t>((value >> shift) & 0xFF));
    }
}

std::uint32_t BigEndian(std::span<const std::uint8_t> bytes) {
    std::uint32_t value = 0;
    for (const std::uint8_t byte : bytes) {
        value = (value << 8) | byte;
    }
    return value;
}

bool IsPayloadLength(std::size_t length) {
    return length >= 1 && length <= kLongestIpPayload;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> Wrap(PayloadType type, std::uint32_t sequence,
                                              std::span<const std::uint8_t> payload) {
    if (!IsPayloadLength(payload.size())) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> datagram;
    datagram.reserve(kIpHeaderSize + payload.size());
    AppendBigEndian(datagram, static_cast<std::uint16_t>(type), 2);
    AppendBigEndian(datagram, static_cast<std::uint32_t>(payload.size()), 2);
    AppendBigEndian(datagram, sequence, 4);
    datagram.insert(datagram.end(), payload.begin(), payload.end());
    return datagram;
}

std::optional<Datagram> Unwrap(std::span<const std::uint8_t> datagram) {
    // A bare header is refused too, and the test has to come before first() and subspan(), which
    // need those bytes to be there.
    if (datagram.size() <= kIpHeaderSize) {
        return std::nullopt;
    }
    const auto type = static_cast<PayloadType>(BigEndian(datagram.first(2)));
    const std::uint32_t length = BigEndian(datagram.subspan(2, 2));
    const std::span<const std::uint8_t> payload = datagram.subspan(kIpHeaderSize);
    // Refuses a cut-off datagram and one with bytes to spare alike: length 9 needs 17 bytes in
    // all.
    if (std::find(kPayloadTypes.begin(), kPayloadTypes.end(), type) == kPayloadTypes.end() ||
        !IsPayloadLength(length) || length != payload.size()) {
        return std::nullopt;
    }
    return Datagram{type, BigEndian(datagram.subspan(4, 4)), {payload.begin(), payload.end()}};
}

// The results of Wrap can be dereferenced because the payloads here have one or two bytes, inside
// the 1..16 it takes.
std::vector<std::uint8_t> ControlDatagram(Control control, std::uint32_t sequence) {
    switch (control) {
        case Control::SequenceReset:
            return *Wrap(PayloadType::Control, sequence, std::array{kReset});
        case Control::SequenceResetAck:
            return *Wrap(PayloadType::ControlReply, sequence, std::array{kResetAck});
        case Control::SequenceNumberError:
            return *Wrap(PayloadType::Control, sequence, std::array{kError, kSequenceNumberError});
        case Control::MessageTypeError:
            break;
    }
    return *Wrap(PayloadType::Control, sequence, std::array{kError, kMessageTypeError});
}

std::optional<Control> ControlOf(const Datagram& datagram) {
    const std::vector<std::uint8_t>& payload = datagram.payload;
    // The whole payload is compared, so 01 followed by another byte is no reset.
    if (datagram.type == PayloadType::Control && payload == std::vector{kReset}) {
        return Control::SequenceReset;
    }
    if (datagram.type == PayloadType::ControlReply && payload == std::vector{kResetAck}) {
        return Control::SequenceResetAck;
    }
    // The errors come as control commands; one in a control reply is read the same.
    const bool control =
        datagram.type == PayloadType::Control || datagram.type == PayloadType::ControlReply;
    if (control && payload.size() == 2 && payload[0] == kError) {
        if (payload[1] == kSequenceNumberError) {
            return Control::SequenceNumberError;
        }
        if (payload[1] == kMessageTypeError) {
            return Control::MessageTypeError;
        }
    }
    return std::nullopt;
}

}  // namespace visca
