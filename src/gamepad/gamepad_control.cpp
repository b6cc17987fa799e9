#include "gamepad_control.h"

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

void GamepadControl::Arm(PadState& state, const PadReading& reading) const {
    const auto at_rest = [this](double value) { return !BeyondDeadzone(value, m_settings); };
    state.stick_armed |= at_rest(reading.left_x) && at_rest(reading.left_y);
    state.zoom_stick_armed |= at_rest(reading.right_y);
    state.left_trigger_armed |= at_rest(reading.left_trigger);
    state.right_trigger_armed |= at_rest(reading.right_trigger);
    for (int button = 0; button < kPadButtonCount; ++button) {
        state.button_armed[button] |= !reading.buttons[button];
    }
}

bool GamepadControl::HeldAction(const PadState& state, const PadReading& reading, Kind kind) const {
    for (int button = 0; button < kPadButtonCount; ++button) {
        if (m_settings.buttons[button].kind == kind && state.button_armed[button] &&
            reading.buttons[button]) {
            return true;
        }
    }
    return false;
}

Drive GamepadControl::DriveOf(const PadState& state, const PadReading& reading) const {
    Drive drive;
    if (state.stick_armed) {
        drive.pan = Speed(StickSpeed(reading.left_x, m_settings), kStickSpeedSteps);
        const int tilt = StickSpeed(reading.left_y, m_settings);
        drive.tilt = Speed(m_settings.invert_tilt ? -tilt : tilt, kStickSpeedSteps);
    }
    const auto beyond = [this](double value) { return BeyondDeadzone(value, m_settings); };
    const bool tele = (state.zoom_stick_armed && reading.right_y > 0 && beyond(reading.right_y)) ||
                      (state.right_trigger_armed && beyond(reading.right_trigger)) ||
                      HeldAction(state, reading, Kind::ZoomTele);
    const bool wide = (state.zoom_stick_armed && reading.right_y < 0 && beyond(reading.right_y)) ||
                      (state.left_trigger_armed && beyond(reading.left_trigger)) ||
                      HeldAction(state, reading, Kind::ZoomWide);
    // Zoom and focus run at the camera's top speed for them.
    drive.zoom = Speed(Direction(tele, wide), 1);
    drive.focus = Speed(Direction(HeldAction(state, reading, Kind::FocusFar),
                                  HeldAction(state, reading, Kind::FocusNear)),
                        1);
    return drive;
}

void GamepadControl::RunPressedCommands(const PadState& state, const PadReading& reading) {
    const bool setting = HeldAction(state, reading, Kind::HoldToSet);
    for (int button = 0; button < kPadButtonCount; ++button) {
        const bool pressed_now = state.button_armed[button] && reading.buttons[button] &&
                                 !state.previous.buttons[button];
        if (!pressed_now) {
            continue;
        }
        const PadAction& action = m_settings.buttons[button];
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
