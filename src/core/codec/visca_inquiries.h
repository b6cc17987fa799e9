#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "codec/camera_position.h"
#include "codec/visca_messages.h"

// Asking a VISCA camera where it points: the pan-tilt and the zoom position inquiries, and their
// answers, a completion on socket 0 whose data bytes carry one nibble each (0p 0q 0r 0s: 0xpqrs).
namespace visca {

enum class Inquiry { PanTiltPosition, ZoomPosition };

Message InquiryMessage(Inquiry inquiry, int address);

// The inquiry a message asks and the camera it asks, or nothing.
struct DecodedInquiry {
    int address = 0;
    Inquiry inquiry = Inquiry::PanTiltPosition;
};
std::optional<DecodedInquiry> InquiryOf(std::span<const std::uint8_t> message);

// Pan and tilt in the camera's own steps, signed (left and down below 0), zoom from 0 (wide).
struct PanTiltPosition {
    int address = 0;
    // Steps from the centre, signed: four nibbles on most heads, five on heads with finer steps
    // (BRC-X1000, BRC-AM7 answer y0 50 0p 0p 0p 0p 0p 0t 0t 0t 0t FF).
    std::int32_t pan = 0;
    std::int16_t tilt = 0;
    bool operator==(const PanTiltPosition&) const = default;
};
struct ZoomPosition {
    int address = 0;
    std::uint16_t zoom = 0;
    bool operator==(const ZoomPosition&) const = default;
};

Message PanTiltPositionAnswer(const PanTiltPosition& position);
Message ZoomPositionAnswer(const ZoomPosition& position);
// The answer in a message, or nothing for one of another length or with a data byte above 0x0F.
std::optional<PanTiltPosition> ParsePanTiltPosition(std::span<const std::uint8_t> message);
std::optional<ZoomPosition> ParseZoomPosition(std::span<const std::uint8_t> message);

// A camera's steps as degrees and as a share of the zoom's range. The steps differ from camera to
// camera; these are Sony's EVI-D70's, whose pan runs -170..+170 degrees in F725..08DB and tilt
// -30..+90 in FE70..04B0 (0.075 degrees a step on both), and whose optical zoom runs 0000..4000.
inline constexpr double kDegreesPerStep = 0.075;
inline constexpr std::uint16_t kZoomTele = 0x4000;
CameraPosition PositionOf(const PanTiltPosition& position);
CameraPosition PositionOf(const ZoomPosition& position);
// The position a camera at the address answers with, from its degrees and zoom share.
PanTiltPosition PanTiltStepsOf(int address, double pan_degrees, double tilt_degrees_up);
ZoomPosition ZoomStepsOf(int address, double zoom_share);
// What an answer message tells, whichever inquiry it answers; nothing for any other message.
std::optional<HeardPosition> PositionIn(std::span<const std::uint8_t> message);

}  // namespace visca
