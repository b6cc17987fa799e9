#include "camera_model.h"

#include <algorithm>
#include <cmath>

#include <QStringList>

#include "bearing.h"
#include "protocol/pelco_d.h"

namespace {

using namespace pelco_d;
using namespace reserved_presets;

constexpr double kSlowestSpeed = 0.5;     // degrees per second at speed byte 0x01
constexpr double kFastestSpeed = 60.0;    // at 0x3F
constexpr double kTurboPanSpeed = 120.0;  // at 0x40, on pan
// A preset is recalled at full speed, not by a jump.
constexpr double kTravelPanSpeed = kTurboPanSpeed;
constexpr double kTravelTiltSpeed = kFastestSpeed;
// The zoom runs its whole range, 1x to 30x, in five seconds; focus and iris theirs in three.
constexpr double kZoomSeconds = 5.0;
constexpr double kFocusSeconds = 3.0;
// Auto scan and auto pan at their three speeds, degrees per second.
constexpr double kAutoSpeeds[] = {10.0, 20.0, 40.0};
// Without stored limits, auto pan swings this far either side of where it starts.
constexpr double kDefaultAutoPanHalfWidth = 45.0;

double Wrap360(double degrees) {
    const double wrapped = std::fmod(degrees, 360.0);
    return wrapped < 0 ? wrapped + 360.0 : wrapped;
}

// Moves value towards target by at most step; true once there.
bool StepTowards(double& value, double target, double step) {
    if (std::abs(target - value) <= step) {
        value = target;
        return true;
    }
    value += target > value ? step : -step;
    return false;
}

double ZoomRatePerSecond() {
    return std::log(CameraModel::kHighestZoom / CameraModel::kLowestZoom) / kZoomSeconds;
}

int Sign(double value) {
    return value > 1e-9 ? 1 : (value < -1e-9 ? -1 : 0);
}

}  // namespace

double DegreesPerSecond(std::uint8_t speed_byte, bool pan) {
    if (speed_byte == 0) {
        return 0.0;
    }
    if (speed_byte > pelco_d::kTopSpeed) {
        return pan ? kTurboPanSpeed : kFastestSpeed;
    }
    const double step = (speed_byte - 1) / 62.0;
    return kSlowestSpeed + (kFastestSpeed - kSlowestSpeed) * step * step;
}

void CameraModel::Apply(const CommandFrame& frame) {
    const std::uint8_t command1 = frame[2];
    const std::uint8_t command2 = frame[3];
    if ((command2 & kExtendedBit) != 0) {
        // Extended commands have command 1 and data 1 zero; anything else is not understood.
        if (command1 == 0 && frame[4] == 0) {
            ApplyExtended(command2, frame[5]);
        }
        return;
    }
    ApplyStandard(frame);
}

void CameraModel::ApplyStandard(const CommandFrame& frame) {
    const std::uint8_t command1 = frame[2];
    const std::uint8_t command2 = frame[3];
    const auto direction = [](bool positive, bool negative) {
        return positive == negative ? 0 : (positive ? 1 : -1);
    };
    const int pan = direction((command2 & kPanRight) != 0, (command2 & kPanLeft) != 0);
    const int tilt = direction((command2 & kTiltDown) != 0, (command2 & kTiltUp) != 0);
    if (m_menu_open) {
        // The open menu takes up and down as its cursor; nothing else moves the head.
        m_menu_cursor = std::clamp(m_menu_cursor + tilt, 0, kMenuLines - 1);
        StopEverything();
        return;
    }
    // Every motion command, the stop included, takes over from presets, scans and pans.
    StopEverything();
    m_pan_direction = pan;
    m_tilt_direction = tilt;
    m_pan_speed = DegreesPerSecond(frame[4], true);
    m_tilt_speed = DegreesPerSecond(frame[5], false);
    m_zoom_direction = direction((command2 & kZoomTele) != 0, (command2 & kZoomWide) != 0);
    m_focus_direction = direction((command2 & kFocusFar) != 0, (command1 & kFocusNear) != 0);
    m_iris_direction = direction((command1 & kIrisOpen) != 0, (command1 & kIrisClose) != 0);
}

void CameraModel::ApplyExtended(std::uint8_t command, std::uint8_t argument) {
    switch (command) {
        case kSetPreset:
            if (argument == kLimitOrReset) {
                m_left_limit = m_pose.pan;
            } else if (argument == kRightLimit) {
                m_right_limit = m_pose.pan;
            } else if (argument != 0) {
                m_presets[argument] = m_pose;
            }
            break;
        case kClearPreset:
            m_presets[argument].reset();
            break;
        case kGoToPreset:
            GoToPreset(argument);
            break;
        case kSetAux:
        case kClearAux:
            if (argument >= 1 && argument <= kAuxOutputs) {
                m_aux[argument] = command == kSetAux;
                m_last_aux = argument;
            }
            break;
        default:
            break;
    }
}

void CameraModel::GoToPreset(int number) {
    if (number >= kAutoScanSpeed1 && number < kAutoScanSpeed1 + 3) {
        m_scan_speed = number - kAutoScanSpeed1 + 1;
        return;
    }
    if (number >= kAutoPanSpeed1 && number < kAutoPanSpeed1 + 3) {
        m_auto_pan_speed = number - kAutoPanSpeed1 + 1;
        return;
    }
    switch (number) {
        case kMenu:
            m_menu_open = !m_menu_open;
            m_menu_cursor = 0;
            StopEverything();
            return;
        case kAutoOff:
            StopEverything();
            return;
        case kAutoScanStart:
            StopEverything();
            m_mode = CameraMode::Scan;
            return;
        case kAutoPanStart:
            StartAutoPan();
            return;
        case kAuxOnFollowUp:
        case kAuxOffFollowUp:
            m_aux[static_cast<std::size_t>(m_last_aux)] = number == kAuxOnFollowUp;
            return;
        case kLimitOrReset:
            // Reset: everything stops, the menu closes, and the head goes home.
            m_menu_open = false;
            StartTravel(CameraPose{});
            return;
        default:
            if (m_presets[static_cast<std::size_t>(number)]) {
                StartTravel(*m_presets[static_cast<std::size_t>(number)]);
            }
            return;
    }
}

void CameraModel::StartTravel(const CameraPose& target) {
    StopEverything();
    m_travel_target = target;
    m_mode = CameraMode::Preset;
}

void CameraModel::StartAutoPan() {
    StopEverything();
    if (!m_left_limit || !m_right_limit) {
        m_left_limit = Wrap360(m_pose.pan - kDefaultAutoPanHalfWidth);
        m_right_limit = Wrap360(m_pose.pan + kDefaultAutoPanHalfWidth);
    }
    m_auto_pan_heading = 1;
    m_mode = CameraMode::Pan;
}

void CameraModel::StopEverything() {
    m_mode = CameraMode::Idle;
    m_pan_direction = 0;
    m_tilt_direction = 0;
    m_zoom_direction = 0;
    m_focus_direction = 0;
    m_iris_direction = 0;
}

void CameraModel::Advance(double seconds) {
    if (seconds <= 0) {
        return;
    }
    switch (m_mode) {
        case CameraMode::Idle:
            m_pose.pan = Wrap360(m_pose.pan + m_pan_direction * m_pan_speed * seconds);
            m_pose.tilt = std::clamp(m_pose.tilt + m_tilt_direction * m_tilt_speed * seconds,
                                     kLowestTilt, kHighestTilt);
            m_pose.zoom =
                std::clamp(m_pose.zoom * std::exp(m_zoom_direction * ZoomRatePerSecond() * seconds),
                           kLowestZoom, kHighestZoom);
            m_focus = std::clamp(m_focus + m_focus_direction * seconds / kFocusSeconds, 0.0, 1.0);
            m_iris = std::clamp(m_iris + m_iris_direction * seconds / kFocusSeconds, 0.0, 1.0);
            break;
        case CameraMode::Preset:
            AdvanceTravel(seconds);
            break;
        case CameraMode::Scan:
            m_pose.pan = Wrap360(m_pose.pan + kAutoSpeeds[m_scan_speed - 1] * seconds);
            break;
        case CameraMode::Pan:
            AdvanceAutoPan(seconds);
            break;
    }
}

void CameraModel::AdvanceTravel(double seconds) {
    const double turn = ShortestTurn(m_pose.pan, m_travel_target.pan);
    double pan_left = std::abs(turn);
    const bool pan_there = StepTowards(pan_left, 0.0, kTravelPanSpeed * seconds);
    m_pose.pan = Wrap360(m_travel_target.pan - Sign(turn) * pan_left);
    const bool tilt_there =
        StepTowards(m_pose.tilt, m_travel_target.tilt, kTravelTiltSpeed * seconds);
    double log_zoom = std::log(m_pose.zoom);
    const bool zoom_there =
        StepTowards(log_zoom, std::log(m_travel_target.zoom), ZoomRatePerSecond() * seconds);
    m_pose.zoom = std::exp(log_zoom);
    if (pan_there && tilt_there && zoom_there) {
        m_pose = m_travel_target;
        m_mode = CameraMode::Idle;
    }
}

void CameraModel::AdvanceAutoPan(double seconds) {
    const double left = *m_left_limit;
    double width = Wrap360(*m_right_limit - left);
    if (width == 0.0) {
        width = 360.0;
    }
    // Along the arc from the left limit, clockwise, to the right limit; a turn at either end.
    double along = Wrap360(m_pose.pan - left);
    along += m_auto_pan_heading * kAutoSpeeds[m_auto_pan_speed - 1] * seconds;
    if (m_auto_pan_heading > 0 && along >= width) {
        along = width - (along - width);
        m_auto_pan_heading = -1;
    } else if (m_auto_pan_heading < 0 && along <= 0.0) {
        along = -along;
        m_auto_pan_heading = 1;
    }
    m_pose.pan = Wrap360(left + along);
}

QString CameraModel::Moving() const {
    int pan = 0;
    int tilt = 0;
    switch (m_mode) {
        case CameraMode::Idle:
            pan = m_pan_speed > 0 ? m_pan_direction : 0;
            tilt = m_tilt_speed > 0 ? m_tilt_direction : 0;
            // A head against its stop does not move further that way.
            if ((tilt < 0 && m_pose.tilt <= kLowestTilt) ||
                (tilt > 0 && m_pose.tilt >= kHighestTilt)) {
                tilt = 0;
            }
            break;
        case CameraMode::Preset:
            pan = Sign(ShortestTurn(m_pose.pan, m_travel_target.pan));
            tilt = Sign(m_travel_target.tilt - m_pose.tilt);
            break;
        case CameraMode::Scan:
            pan = 1;
            break;
        case CameraMode::Pan:
            pan = m_auto_pan_heading;
            break;
    }
    QStringList parts;
    if (pan != 0) {
        parts << (pan > 0 ? QStringLiteral("right") : QStringLiteral("left"));
    }
    if (tilt != 0) {
        parts << (tilt > 0 ? QStringLiteral("down") : QStringLiteral("up"));
    }
    return parts.isEmpty() ? QStringLiteral("none") : parts.join(QLatin1Char('-'));
}

std::vector<int> CameraModel::AuxOn() const {
    std::vector<int> on;
    for (int output = 1; output <= kAuxOutputs; ++output) {
        if (m_aux[static_cast<std::size_t>(output)]) {
            on.push_back(output);
        }
    }
    return on;
}

std::optional<CameraPose> CameraModel::Preset(int number) const {
    if (number < 0 || number > 255) {
        return std::nullopt;
    }
    return m_presets[static_cast<std::size_t>(number)];
}
