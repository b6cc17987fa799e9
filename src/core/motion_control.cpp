#include "motion_control.h"

#include <array>

namespace {

struct MotionKey {
    const char* caption;
    int code;
    Motion motion;
};

constexpr std::array<MotionKey, 12> kMotionKeys{{
    {"Left", kLeftCode, Motion::Left},
    {"Right", kRightCode, Motion::Right},
    {"Up", kUpCode, Motion::Up},
    {"Down", kDownCode, Motion::Down},
    {"LeftUp", kLeftUpCode, Motion::LeftUp},
    {"RightUp", kRightUpCode, Motion::RightUp},
    {"LeftDown", kLeftDownCode, Motion::LeftDown},
    {"RightDown", kRightDownCode, Motion::RightDown},
    {"ZoomTele", kZoomTeleCode, Motion::ZoomTele},
    {"ZoomWide", kZoomWideCode, Motion::ZoomWide},
    {"FocusFar", kFocusFarCode, Motion::FocusFar},
    {"FocusNear", kFocusNearCode, Motion::FocusNear},
}};

}  // namespace

int MotionCodeForCaption(const QString& caption) {
    for (const MotionKey& key : kMotionKeys) {
        if (caption == QLatin1String(key.caption)) {
            return key.code;
        }
    }
    return kNoMotion;
}

std::optional<Motion> MotionForCode(int code) {
    for (const MotionKey& key : kMotionKeys) {
        if (key.code == code) {
            return key.motion;
        }
    }
    return std::nullopt;
}

int KeypadSpeedForPosition(int slider_position) {
    const int speed = 100 - slider_position;
    return speed == 0 ? 1 : speed;
}

MotionControl::MotionControl(KeypadState& state, FrameDispatcher& dispatcher)
    : m_state(state), m_dispatcher(dispatcher) {}

void MotionControl::MotionPressed(int code) {
    if (const std::optional<Motion> motion = MotionForCode(code)) {
        SendMotion(*motion);
    }
}

void MotionControl::SendMotion(Motion motion) {
    const auto last = static_cast<std::uint8_t>(motion);
    if (m_state.last_motion == last) {
        return;
    }
    // Recorded whatever the link makes of the frame, so a held key does not retry one that
    // failed; and recorded before sending, so that a stop sent while a link's message box is
    // open (the key loses its press) is not overwritten afterwards.
    m_state.last_motion = last;
    m_dispatcher.DispatchFrame(
        BuildMotionFrame(motion, m_state.current_address, m_state.keypad_speed));
}

void MotionControl::SendStop() {
    m_dispatcher.DispatchFrame(BuildStopFrame(m_state.current_address));
    m_state.last_motion = 0;
}
