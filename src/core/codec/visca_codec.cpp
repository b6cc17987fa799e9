#include "codec/visca_codec.h"

#include <algorithm>

#include "codec/visca_description.h"
#include "codec/visca_framing.h"
#include "codec/visca_inquiries.h"
#include "codec/visca_ip_header.h"
#include "codec/visca_ip_session.h"
#include "codec/visca_messages.h"
#include "codec/visca_replies.h"
#include "codec/visca_session.h"

namespace {

using visca::kIpHeaderSize;
using visca::kLongestIpPayload;
using visca::kLongestMessage;
using visca::kShortestMessage;

// A message holds when its terminator is its last byte and its only one.
bool MessageHolds(std::span<const std::uint8_t> message) {
    return message.size() >= kShortestMessage && message.size() <= kLongestMessage &&
           message.back() == visca::kTerminator &&
           std::count(message.begin(), message.end(), visca::kTerminator) == 1;
}

FrameCheck Verdict(bool holds) {
    return {holds ? FrameCheck::Verdict::Right : FrameCheck::Verdict::Wrong, visca::kTerminator};
}

std::optional<EncodedCommand> Framed(Protocol protocol,
                                     const std::optional<std::vector<visca::Message>>& messages,
                                     bool in_header) {
    if (!messages) {
        return std::nullopt;
    }
    EncodedCommand encoded;
    for (const visca::Message& message : *messages) {
        // The sequence number is the link's to give, when the frame goes out.
        const std::optional<std::vector<std::uint8_t>> bytes =
            in_header ? visca::Wrap(visca::PayloadType::Command, 0, message) : message;
        const std::optional<WireFrame> frame =
            bytes ? WireFrame::FromBytes(protocol, *bytes) : std::nullopt;
        if (!frame) {
            return std::nullopt;
        }
        encoded.push_back({*frame, {}});
    }
    return encoded;
}

visca::EncodeOptions OptionsOf(const FrameFormat& format) {
    return {format.visca_preset_memory_of_1, format.visca_tilt_top};
}

std::optional<DecodedFrame> DecodedOf(std::span<const std::uint8_t> message) {
    const std::optional<visca::DecodedCommand> decoded = visca::Decode(message);
    if (!decoded) {
        return std::nullopt;
    }
    return DecodedFrame{decoded->address, decoded->command};
}

std::optional<HeardReply> HeardOf(std::span<const std::uint8_t> message) {
    const std::optional<visca::Reply> reply = visca::ParseReply(message);
    if (!reply) {
        return std::nullopt;
    }
    HeardReply heard;
    heard.wire_address = reply->address;
    switch (reply->kind) {
        case visca::ReplyKind::Ack:
            heard.kind = HeardReply::Kind::Accepted;
            break;
        case visca::ReplyKind::Completion:
            heard.kind = HeardReply::Kind::Done;
            break;
        case visca::ReplyKind::Error: {
            heard.kind = HeardReply::Kind::Refused;
            const char* const name = visca::ErrorName(reply->error);
            heard.reason = name != nullptr
                               ? QString::fromLatin1(name)
                               : QStringLiteral("error %1")
                                     .arg(static_cast<int>(reply->error), 2, 16, QLatin1Char('0'));
            break;
        }
    }
    return heard;
}

// What read gives of each whole message in the bytes, in order, for the messages it reads.
template <typename Read>
auto EachMessage(std::span<const std::uint8_t> bytes, Read read) {
    std::vector<typename decltype(read(bytes))::value_type> found;
    while (!bytes.empty()) {
        const visca::MessageSearch search = visca::MessageAt(bytes);
        if (search.found == visca::MessageSearch::Found::Partial || search.size == 0) {
            break;
        }
        if (search.found == visca::MessageSearch::Found::Message) {
            if (const auto item = read(bytes.first(search.size))) {
                found.push_back(*item);
            }
        }
        bytes = bytes.subspan(search.size);
    }
    return found;
}

}  // namespace

std::vector<HeardReply> ViscaCodec::RepliesIn(std::span<const std::uint8_t> bytes) const {
    return EachMessage(bytes, HeardOf);
}

std::vector<HeardReply> ViscaOverIpCodec::RepliesIn(std::span<const std::uint8_t> bytes) const {
    const std::optional<visca::Datagram> datagram = visca::Unwrap(bytes);
    if (!datagram) {
        return {};
    }
    HeardReply heard;
    heard.wire_address = visca::kFirstAddress;
    heard.sequence = datagram->sequence;
    if (const std::optional<visca::Control> control = visca::ControlOf(*datagram)) {
        if (*control == visca::Control::SequenceResetAck) {
            heard.kind = HeardReply::Kind::NumberingReset;
            return {heard};
        }
        if (*control == visca::Control::SequenceNumberError) {
            heard.kind = HeardReply::Kind::NumberingWrong;
            return {heard};
        }
        return {};
    }
    if (datagram->type != visca::PayloadType::Reply) {
        return {};
    }
    std::optional<HeardReply> reply = HeardOf(datagram->payload);
    if (!reply) {
        return {};
    }
    reply->sequence = datagram->sequence;
    return {*reply};
}

FrameExtent ViscaCodec::ExtentAt(std::span<const std::uint8_t> bytes) const {
    if (bytes.empty() || (bytes.front() & 0x80) == 0 || bytes.front() == visca::kTerminator) {
        return {};
    }
    const visca::MessageSearch search = visca::MessageAt(bytes);
    switch (search.found) {
        case visca::MessageSearch::Found::Message:
            return {FrameExtent::Kind::Whole, search.size};
        case visca::MessageSearch::Found::Bad:
            // A frame's worth that does not hold: the reader drops its start byte and reads on.
            if (bytes.size() >= kShortestMessage) {
                return {FrameExtent::Kind::Whole, std::min(bytes.size(), kLongestMessage)};
            }
            return {FrameExtent::Kind::Partial, 0};
        case visca::MessageSearch::Found::Partial:
            return {FrameExtent::Kind::Partial, 0};
        case visca::MessageSearch::Found::Noise:
            break;
    }
    return {};
}

bool ViscaCodec::SizeFits(std::size_t size) const {
    return size >= kShortestMessage && size <= kLongestMessage;
}

std::size_t ViscaCodec::TypicalSize() const {
    return 9;  // a pan-tilt drive
}

int ViscaCodec::WireAddress(int camera, int) const {
    return camera;
}

int ViscaCodec::CameraNumber(int wire_address, int) const {
    return wire_address;
}

std::optional<EncodedCommand> ViscaCodec::Encode(const CameraCommand& command,
                                                 int wire_address) const {
    return Framed(Id(), visca::Encode(command, wire_address), false);
}

std::optional<EncodedCommand> ViscaCodec::EncodeIn(const CameraCommand& command, int wire_address,
                                                   const FrameFormat& format) const {
    return Framed(Id(), visca::Encode(command, wire_address, OptionsOf(format)), false);
}

CommandRefusal ViscaCodec::RefusalOf(const CameraCommand& command, int wire_address,
                                     const FrameFormat& format) const {
    return visca::RefusalOf(command, wire_address, OptionsOf(format));
}

std::unique_ptr<CodecSession> ViscaCodec::MakeSession(int wire_address,
                                                      const FrameFormat& format) const {
    return std::make_unique<ViscaSession>(*this, wire_address, format);
}

std::optional<DecodedFrame> ViscaCodec::Decode(const WireFrame& frame) const {
    return DecodedOf(frame.Bytes());
}

FrameCheck ViscaCodec::Check(const WireFrame& frame) const {
    return Verdict(MessageHolds(frame.Bytes()));
}

QString ViscaCodec::Describe(const WireFrame& frame, int) const {
    return visca::DescribeMessage(frame.Bytes());
}

FrameExtent ViscaOverIpCodec::ExtentAt(std::span<const std::uint8_t> bytes) const {
    // Payload types start 01 or 02.
    if (bytes.empty() || (bytes.front() != 0x01 && bytes.front() != 0x02)) {
        return {};
    }
    if (bytes.size() < kIpHeaderSize) {
        return {FrameExtent::Kind::Partial, 0};
    }
    const std::size_t length = (std::size_t{bytes[2]} << 8U) | bytes[3];
    if (length == 0 || length > kLongestIpPayload) {
        return {FrameExtent::Kind::Whole, kIpHeaderSize + 1};
    }
    if (bytes.size() < kIpHeaderSize + length) {
        return {FrameExtent::Kind::Partial, 0};
    }
    return {FrameExtent::Kind::Whole, kIpHeaderSize + length};
}

bool ViscaOverIpCodec::SizeFits(std::size_t size) const {
    return size > kIpHeaderSize && size <= kIpHeaderSize + kLongestIpPayload;
}

std::size_t ViscaOverIpCodec::TypicalSize() const {
    return kIpHeaderSize + 9;
}

int ViscaOverIpCodec::WireAddress(int, int) const {
    return visca::kFirstAddress;
}

int ViscaOverIpCodec::CameraNumber(int wire_address, int) const {
    return wire_address;
}

std::optional<EncodedCommand> ViscaOverIpCodec::Encode(const CameraCommand& command,
                                                       int wire_address) const {
    return Framed(Id(), visca::Encode(command, wire_address), true);
}

std::optional<EncodedCommand> ViscaOverIpCodec::EncodeIn(const CameraCommand& command,
                                                         int wire_address,
                                                         const FrameFormat& format) const {
    return Framed(Id(), visca::Encode(command, wire_address, OptionsOf(format)), true);
}

CommandRefusal ViscaOverIpCodec::RefusalOf(const CameraCommand& command, int wire_address,
                                           const FrameFormat& format) const {
    return visca::RefusalOf(command, wire_address, OptionsOf(format));
}

std::optional<DecodedFrame> ViscaOverIpCodec::Decode(const WireFrame& frame) const {
    const std::optional<visca::Datagram> datagram = visca::Unwrap(frame.Bytes());
    if (!datagram || datagram->type != visca::PayloadType::Command) {
        return std::nullopt;
    }
    return DecodedOf(datagram->payload);
}

FrameCheck ViscaOverIpCodec::Check(const WireFrame& frame) const {
    const std::optional<visca::Datagram> datagram = visca::Unwrap(frame.Bytes());
    const bool control = datagram && (datagram->type == visca::PayloadType::Control ||
                                      datagram->type == visca::PayloadType::ControlReply);
    return Verdict(datagram && (control || MessageHolds(datagram->payload)));
}

QString ViscaOverIpCodec::Describe(const WireFrame& frame, int) const {
    return visca::DescribeDatagram(frame.Bytes());
}

std::optional<WireFrame> ViscaOverIpCodec::Numbered(const WireFrame& frame,
                                                    std::uint32_t sequence) const {
    const std::optional<visca::Datagram> datagram = visca::Unwrap(frame.Bytes());
    if (!datagram) {
        return std::nullopt;
    }
    const std::optional<std::vector<std::uint8_t>> bytes =
        visca::Wrap(datagram->type, sequence, datagram->payload);
    return bytes ? WireFrame::FromBytes(Id(), *bytes) : std::nullopt;
}

std::unique_ptr<CodecSession> ViscaOverIpCodec::MakeSession(int wire_address,
                                                            const FrameFormat& format) const {
    return std::make_unique<ViscaIpSession>(*this, wire_address, format);
}

namespace {

std::vector<WireFrame> InquiriesTo(Protocol protocol, int address, bool in_header) {
    std::vector<WireFrame> queries;
    for (const visca::Inquiry inquiry :
         {visca::Inquiry::PanTiltPosition, visca::Inquiry::ZoomPosition}) {
        const visca::Message message = visca::InquiryMessage(inquiry, address);
        const std::optional<std::vector<std::uint8_t>> bytes =
            in_header ? visca::Wrap(visca::PayloadType::Inquiry, 0, message) : message;
        if (const std::optional<WireFrame> frame =
                bytes ? WireFrame::FromBytes(protocol, *bytes) : std::nullopt) {
            queries.push_back(*frame);
        }
    }
    return queries;
}

}  // namespace

std::vector<WireFrame> ViscaCodec::PositionQueries(int wire_address) const {
    return InquiriesTo(Id(), wire_address, false);
}

std::vector<HeardPosition> ViscaCodec::PositionsIn(std::span<const std::uint8_t> bytes) const {
    return EachMessage(bytes, visca::PositionIn);
}

std::vector<WireFrame> ViscaOverIpCodec::PositionQueries(int wire_address) const {
    return InquiriesTo(Id(), wire_address, true);
}

std::vector<HeardPosition> ViscaOverIpCodec::PositionsIn(
    std::span<const std::uint8_t> bytes) const {
    const std::optional<visca::Datagram> datagram = visca::Unwrap(bytes);
    if (!datagram || datagram->type != visca::PayloadType::Reply) {
        return {};
    }
    const std::optional<HeardPosition> position = visca::PositionIn(datagram->payload);
    return position ? std::vector<HeardPosition>{*position} : std::vector<HeardPosition>{};
}

std::vector<WireFrame> ViscaCodec::LineSetUp() const {
    std::vector<WireFrame> frames;
    for (const visca::Message& message : {visca::AddressSet(), visca::InterfaceClear()}) {
        if (const std::optional<WireFrame> frame = WireFrame::FromBytes(Id(), message)) {
            frames.push_back(*frame);
        }
    }
    return frames;
}
