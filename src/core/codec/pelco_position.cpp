#include "codec/pelco_position.h"

#include <algorithm>
#include <cmath>

namespace pelco_position {
namespace {

constexpr std::uint8_t kPanQuery = 0x51;
constexpr std::uint8_t kTiltQuery = 0x53;
constexpr std::uint8_t kZoomQuery = 0x55;
// Each answer is its query's command plus 8.
constexpr std::uint8_t kAnswerOffset = 0x08;
constexpr int kHundredthsAround = 36000;
constexpr int kStraightDown = 9000;
constexpr double kZoomTop = 65535.0;

std::uint8_t QueryCommand(Axis axis) {
    switch (axis) {
        case Axis::Pan:
            return kPanQuery;
        case Axis::Tilt:
            return kTiltQuery;
        case Axis::Zoom:
            return kZoomQuery;
    }
    return kPanQuery;
}

std::optional<Axis> AxisOfQuery(std::uint8_t command) {
    switch (command) {
        case kPanQuery:
            return Axis::Pan;
        case kTiltQuery:
            return Axis::Tilt;
        case kZoomQuery:
            return Axis::Zoom;
        default:
            return std::nullopt;
    }
}

}  // namespace

CommandFrame QueryFrame(std::uint8_t address, Axis axis) {
    return BuildCommandFrame(address, 0x00, QueryCommand(axis), 0x00, 0x00);
}

CommandFrame AnswerFrame(std::uint8_t address, Axis axis, std::uint16_t value) {
    return BuildCommandFrame(address, 0x00, QueryCommand(axis) + kAnswerOffset,
                             static_cast<std::uint8_t>(value >> 8),
                             static_cast<std::uint8_t>(value & 0xFF));
}

std::optional<Axis> QueryIn(const CommandFrame& frame) {
    if (frame[2] != 0x00 || frame[4] != 0x00 || frame[5] != 0x00) {
        return std::nullopt;
    }
    return AxisOfQuery(frame[3]);
}

std::optional<HeardPosition> AnswerIn(const CommandFrame& frame) {
    if (frame[2] != 0x00 || frame[3] < kAnswerOffset) {
        return std::nullopt;
    }
    const std::optional<Axis> axis = AxisOfQuery(frame[3] - kAnswerOffset);
    if (!axis) {
        return std::nullopt;
    }
    const auto value = static_cast<std::uint16_t>((frame[4] << 8) | frame[5]);
    HeardPosition heard;
    heard.wire_address = frame[1];
    switch (*axis) {
        case Axis::Pan:
            heard.position.pan = PanDegrees(value);
            break;
        case Axis::Tilt:
            heard.position.tilt = TiltDegrees(value);
            break;
        case Axis::Zoom:
            heard.position.zoom = ZoomShare(value);
            break;
    }
    return heard;
}

std::optional<QString> Describe(const CommandFrame& frame) {
    static constexpr const char* kAxisNames[] = {"pan", "tilt", "zoom"};
    if (const std::optional<Axis> axis = QueryIn(frame)) {
        return QStringLiteral("query %1 position")
            .arg(QLatin1String(kAxisNames[static_cast<int>(*axis)]));
    }
    const std::optional<HeardPosition> answer = AnswerIn(frame);
    if (!answer) {
        return std::nullopt;
    }
    const CameraPosition& told = answer->position;
    if (told.pan) {
        return QStringLiteral("pan position %1 degrees").arg(*told.pan, 0, 'f', 2);
    }
    if (told.tilt) {
        return QStringLiteral("tilt position %1 degrees").arg(*told.tilt, 0, 'f', 2);
    }
    return QStringLiteral("zoom position %1%").arg(told.zoom.value_or(0.0) * 100.0, 0, 'f', 1);
}

std::uint16_t PanValue(double degrees) {
    const long hundredths = std::lround(degrees * 100.0);
    return static_cast<std::uint16_t>(((hundredths % kHundredthsAround) + kHundredthsAround) %
                                      kHundredthsAround);
}

std::uint16_t TiltValue(double degrees_up) {
    const long below =
        std::clamp<long>(std::lround(-degrees_up * 100.0), -kStraightDown, kStraightDown);
    return static_cast<std::uint16_t>(below >= 0 ? below : kHundredthsAround + below);
}

std::uint16_t ZoomValue(double share) {
    return static_cast<std::uint16_t>(std::lround(std::clamp(share, 0.0, 1.0) * kZoomTop));
}

double PanDegrees(std::uint16_t value) {
    return (value % kHundredthsAround) / 100.0;
}

double TiltDegrees(std::uint16_t value) {
    // Values past straight down are above the horizon, counted back from a full turn.
    const int below = value <= kStraightDown ? value : value - kHundredthsAround;
    return -below / 100.0;
}

double ZoomShare(std::uint16_t value) {
    return value / kZoomTop;
}

}  // namespace pelco_position
