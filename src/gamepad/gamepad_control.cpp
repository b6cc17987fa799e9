#include "gamepad_control.h"

#include <cmath>

#include "station.h"
#include "stick_speed.h"

namespace {

using Kind = PadAction::Kind;

int Direction(bool positive, bool negative) {
    return static_cast<int>(positive) - static_cast<int>(negative);
}

}  // namespace

GamepadControl::GamepadControl(Station& station, const GamepadSettings& settings)
    : m_station(station), m_settings(settings) {}

GamepadControl::~GamepadControl() {
    if (!m_sent.IsStop() && m_sent_address == m_station.keypad.current_address &&
        m_station.CameraIsMoving()) {
        m_station.Stop();
    }
}

const PadMapping& GamepadControl::MappingOf(const PadState& state) const {
    return state.mapping ? *state.mapping : m_settings.mapping;
}

void GamepadControl::UseMapping(int pad, std::optional<PadMapping> own) {
    PadState& state = m_pads[pad];
    const PadMapping before = MappingOf(state);
    state.mapping = own;
    const PadMapping& mapping = MappingOf(state);
    // A control that does something else now starts nothing until it has been let go.
    for (int axis = 0; axis < kPadAxisCount; ++axis) {
        if (!(before.axes[axis] == mapping.axes[axis])) {
            state.axis_armed[axis] = false;
        }
    }
    for (int button = 0; button < kPadButtonCount; ++button) {
        if (!(before.buttons[button] == mapping.buttons[button])) {
            state.button_armed[button] = false;
        }
    }
}

void GamepadControl::Arm(PadState& state, const PadReading& reading) const {
    for (int axis = 0; axis < kPadAxisCount; ++axis) {
        state.axis_armed[axis] |= !BeyondDeadzone(reading.axes[axis], m_settings);
    }
    for (int button = 0; button < kPadButtonCount; ++button) {
        state.button_armed[button] |= !reading.buttons[button];
    }
}

bool GamepadControl::HeldAction(const PadState& state, const PadReading& reading, Kind kind) const {
    const PadMapping& mapping = MappingOf(state);
    for (int button = 0; button < kPadButtonCount; ++button) {
        if (mapping.buttons[button].kind == kind && state.button_armed[button] &&
            reading.buttons[button]) {
            return true;
        }
    }
    return false;
}

Drive GamepadControl::DriveOf(const PadState& state, const PadReading& reading) const {
    using A = AxisAction::Kind;
    const PadMapping& mapping = MappingOf(state);
    int pan = 0;
    int tilt = 0;
    bool tele = HeldAction(state, reading, Kind::ZoomTele);
    bool wide = HeldAction(state, reading, Kind::ZoomWide);
    bool far = HeldAction(state, reading, Kind::FocusFar);
    bool near = HeldAction(state, reading, Kind::FocusNear);
    for (int axis = 0; axis < kPadAxisCount; ++axis) {
        const AxisAction& action = mapping.axes[axis];
        if (!state.axis_armed[axis] || action.kind == A::None) {
            continue;
        }
        const bool inverted = action.inverted != (action.kind == A::Tilt && m_settings.invert_tilt);
        const double value = inverted ? -reading.axes[axis] : reading.axes[axis];
        // Pan and tilt follow how far the axis goes; zoom and focus run at their one speed.
        if (action.kind == A::Pan || action.kind == A::Tilt) {
            const int speed = StickSpeed(value, m_settings);
            int& taken = action.kind == A::Pan ? pan : tilt;
            if (std::abs(speed) > std::abs(taken)) {
                taken = speed;
            }
            continue;
        }
        if (!BeyondDeadzone(value, m_settings)) {
            continue;
        }
        const bool positive = value > 0;
        (action.kind == A::Zoom ? (positive ? tele : wide) : (positive ? far : near)) = true;
    }
    Drive drive;
    drive.pan = Speed(pan, kStickSpeedSteps);
    drive.tilt = Speed(tilt, kStickSpeedSteps);
    // Zoom and focus run at the camera's top speed for them.
    drive.zoom = Speed(Direction(tele, wide), 1);
    drive.focus = Speed(Direction(far, near), 1);
    return drive;
}

void GamepadControl::RunPressedCommands(const PadState& state, const PadReading& reading) {
    const bool setting = HeldAction(state, reading, Kind::HoldToSet);
    const PadMapping& mapping = MappingOf(state);
    for (int button = 0; button < kPadButtonCount; ++button) {
        const bool pressed_now = state.button_armed[button] && reading.buttons[button] &&
                                 !state.previous.buttons[button];
        if (!pressed_now) {
            continue;
        }
        const PadAction& action = mapping.buttons[button];
        switch (action.kind) {
            case Kind::Preset:
                if (setting) {
                    m_station.Commands().SendSetPresetNumber(action.preset);
                } else {
                    m_station.Commands().SendGoToPresetNumber(action.preset);
                }
                break;
            case Kind::PreviousCamera:
                m_station.SelectNextDevice(-1);
                break;
            case Kind::NextCamera:
                m_station.SelectNextDevice(1);
                break;
            case Kind::Menu:
                m_station.Commands().SendMenu();
                break;
            case Kind::None:
            case Kind::FocusNear:
            case Kind::FocusFar:
            case Kind::ZoomTele:
            case Kind::ZoomWide:
            case Kind::HoldToSet:
                break;
        }
    }
}

void GamepadControl::Update(int pad, const PadReading& reading) {
    PadState& state = m_pads[pad];
    if (!state.seen) {
        // The first reading only tells what is at rest; nothing held at this moment acts.
        state.seen = true;
        state.previous = reading;
    }
    Arm(state, reading);
    RunPressedCommands(state, reading);
    const Drive drive = DriveOf(state, reading);
    if (drive != state.drive) {
        state.drive = drive;
        m_driving_pad = pad;
    }
    state.previous = reading;
}

void GamepadControl::Remove(int pad) {
    m_pads.erase(pad);
    if (m_driving_pad == pad) {
        m_driving_pad = -1;
    }
}

void GamepadControl::Flush(Clock::time_point now) {
    const auto driving = m_pads.find(m_driving_pad);
    const Drive wanted = driving != m_pads.end() ? driving->second.drive : Drive{};
    if (m_sent_address != m_station.keypad.current_address || !m_station.CameraIsMoving()) {
        // Another camera was picked (the station stopped the one this drove when it was left),
        // or the station stopped this one (a dialog, a link closing): the drive sent is no
        // longer what the camera does.
        m_sent = Drive{};
        m_sent_address = m_station.keypad.current_address;
    }
    if (wanted == m_sent) {
        return;
    }
    if (m_sent_before && now - m_last_sent_at < m_station.FrameInterval()) {
        return;
    }
    m_station.SendDrive(wanted);
    m_sent = wanted;
    m_sent_before = true;
    m_last_sent_at = now;
}
