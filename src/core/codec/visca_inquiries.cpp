/*
 * Builds and reads the inquiries for pan-tilt and zoom positions and their answers, and converts
 * between camera steps and degrees or a zoom share. Values travel as one nibble per byte, highest
 * first. A received message goes through AnswerOf, which checks the kind of reply and its length,
 * then ValueOf, which joins the nibbles, and then PositionOf, which gives the units used
 * elsewhere. PositionIn runs that whole path for either answer.
 */
#include "codec/visca_inquiries.h"

#include <algorithm>
#include <cmath>

#include "codec/visca_layout.h"
#include "codec/visca_replies.h"

namespace visca {

namespace {

using namespace layout;

constexpr std::size_t kNibblesPerValue = 4;

// An inquiry's answer comes back on socket 0.
constexpr int kInquirySocket = 0;

// 0x1234 is appended as 01 02 03 04. No byte goes above 0F, so the data can never be taken for the
// terminator.
void AppendNibbles(std::vector<std::uint8_t>& bytes, std::uint16_t value) {
    for (int shift = 12; shift >= 0; shift -= 4) {
        bytes.push_back(static_cast<std::uint8_t>((value >> shift) & 0x0F));
    }
}

// Refuses a byte above 0F instead of masking it, so data that is not nibbles is not read as a
// position. The callers pass four or five nibbles, well within 32 bits.
std::optional<std::uint32_t> ValueOf(std::span<const std::uint8_t> nibbles) {
    std::uint32_t value = 0;
    for (const std::uint8_t nibble : nibbles) {
        if (nibble > 0x0F) {
            return std::nullopt;
        }
        value = (value << 4U) | nibble;
    }
    return value;
}

// The data bytes of an answer of so many nibbles, from a completion on socket 0.
std::optional<Reply> AnswerOf(std::span<const std::uint8_t> message, std::size_t nibbles) {
    std::optional<Reply> reply = ParseReply(message);
    // The length tells the answers apart: four data bytes for zoom, eight or nine for pan-tilt.
    // The bytes themselves are left for ValueOf to check.
    if (!reply || reply->kind != ReplyKind::Completion || reply->socket != kInquirySocket ||
        reply->payload.size() != nibbles) {
        return std::nullopt;
    }
    return reply;
}

// A pan of five nibbles: twenty bits, signed.
constexpr std::size_t kWidePanNibbles = 5;
constexpr std::int32_t kWidePanSpan = 1 << 20;

}  // namespace

Message InquiryMessage(Inquiry inquiry, int address) {
    const bool pan_tilt = inquiry == Inquiry::PanTiltPosition;
    return {CommandHeader(address), kInquiry, pan_tilt ? kPanTilter : kCamera,
            pan_tilt ? kPanTiltPosition : kZoomPosition, kTerminator};
}

// The reverse of InquiryMessage: a message built there gives back its inquiry, and anything else
// gives nullopt.
std::optional<DecodedInquiry> InquiryOf(std::span<const std::uint8_t> message) {
    const std::optional<ControllerMessage> parts = ControllerMessageOf(message);
    if (!parts || parts->kind != kInquiry || parts->body.size() != 2) {
        return std::nullopt;
    }
    if (parts->body[0] == kPanTilter && parts->body[1] == kPanTiltPosition) {
        return DecodedInquiry{parts->address, Inquiry::PanTiltPosition};
    }
    if (parts->body[0] == kCamera && parts->body[1] == kZoomPosition) {
        return DecodedInquiry{parts->address, Inquiry::ZoomPosition};
    }
    return std::nullopt;
}

Message PanTiltPositionAnswer(const PanTiltPosition& position) {
    std::vector<std::uint8_t> data;
    // Pan is always sent in four nibbles, so it has to fit a signed 16-bit value. Negative numbers
    // go out in two's complement: -1 becomes 0F 0F 0F 0F.
    AppendNibbles(data, static_cast<std::uint16_t>(static_cast<std::int16_t>(position.pan)));
    AppendNibbles(data, static_cast<std::uint16_t>(position.tilt));
    return CompletionReply(position.address, kInquirySocket, data);
}

Message ZoomPositionAnswer(const ZoomPosition& position) {
    std::vector<std::uint8_t> data;
    AppendNibbles(data, position.zoom);
    return CompletionReply(position.address, kInquirySocket, data);
}

// Tries the eight-byte answer first and then the nine-byte one with its wider pan. Tilt is the
// last four nibbles in both.
std::optional<PanTiltPosition> ParsePanTiltPosition(std::span<const std::uint8_t> message) {
    std::optional<Reply> answer = AnswerOf(message, 2 * kNibblesPerValue);
    const bool wide = !answer;
    if (wide) {
        answer = AnswerOf(message, kWidePanNibbles + kNibblesPerValue);
    }
    if (!answer) {
        return std::nullopt;
    }
    const std::span<const std::uint8_t> data(answer->payload);
    const std::optional<std::uint32_t> pan =
        ValueOf(data.first(wide ? kWidePanNibbles : kNibblesPerValue));
    const std::optional<std::uint32_t> tilt = ValueOf(data.last(kNibblesPerValue));
    if (!pan || !tilt) {
        return std::nullopt;
    }
    // The upper half of the twenty-bit range is negative: 0xFFFFF is 1048575, less 1048576 makes
    // -1. A four-nibble pan gets its sign from the 16-bit cast.
    const std::int32_t signed_pan = wide ? (static_cast<std::int32_t>(*pan) >= kWidePanSpan / 2
                                                ? static_cast<std::int32_t>(*pan) - kWidePanSpan
                                                : static_cast<std::int32_t>(*pan))
                                         : static_cast<std::int16_t>(*pan);
    return PanTiltPosition{answer->address, signed_pan, static_cast<std::int16_t>(*tilt)};
}

std::optional<ZoomPosition> ParseZoomPosition(std::span<const std::uint8_t> message) {
    const std::optional<Reply> answer = AnswerOf(message, kNibblesPerValue);
    if (!answer) {
        return std::nullopt;
    }
    const std::optional<std::uint32_t> zoom = ValueOf(answer->payload);
    if (!zoom) {
        return std::nullopt;
    }
    return ZoomPosition{answer->address, static_cast<std::uint16_t>(*zoom)};
}

// Sets pan and tilt only and leaves zoom untouched, as the zoom overload does the other way round.
CameraPosition PositionOf(const PanTiltPosition& position) {
    CameraPosition told;
    told.pan = position.pan * kDegreesPerStep;
    told.tilt = position.tilt * kDegreesPerStep;
    return told;
}

CameraPosition PositionOf(const ZoomPosition& position) {
    CameraPosition told;
    // A reading beyond kZoomTele is reported as full zoom, so the share stays between 0 and 1.
    told.zoom = std::min(1.0, static_cast<double>(position.zoom) / kZoomTele);
    return told;
}

PanTiltPosition PanTiltStepsOf(int address, double pan_degrees, double tilt_degrees_up) {
    // Pan turns either way from the centre: a bearing past half a turn is to the left.
    const double pan = std::remainder(pan_degrees, 360.0);
    // The remainder lies between -180 and 180, so 270 degrees becomes -90. Tilt is not wrapped, so
    // its step count must fit 16 bits as given.
    return {address, static_cast<std::int16_t>(std::lround(pan / kDegreesPerStep)),
            static_cast<std::int16_t>(std::lround(tilt_degrees_up / kDegreesPerStep))};
}

// The share is clamped before scaling, so values outside 0 to 1 give the nearest end of the range.
ZoomPosition ZoomStepsOf(int address, double zoom_share) {
    return {address,
            static_cast<std::uint16_t>(std::lround(std::clamp(zoom_share, 0.0, 1.0) * kZoomTele))};
}

// The answers differ in length, so a message can match only one of the two parsers and their order
// does not affect the result.
std::optional<HeardPosition> PositionIn(std::span<const std::uint8_t> message) {
    if (const std::optional<PanTiltPosition> pan_tilt = ParsePanTiltPosition(message)) {
        return HeardPosition{pan_tilt->address, PositionOf(*pan_tilt)};
    }
    if (const std::optional<ZoomPosition> zoom = ParseZoomPosition(message)) {
        return HeardPosition{zoom->address, PositionOf(*zoom)};
    }
    return std::nullopt;
}

}  // namespace visca
