#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>

#include "command/camera_command.h"
#include "pad_reading.h"
#include "settings/gamepad_settings.h"

class Station;

// Turns gamepad readings into what the operator wants: a drive for the sticks, triggers and held
// buttons, and one command per button press. Knows nothing of SDL; the gamepad source feeds it.
//
// Each pad's controls act as its mapping says (the settings' for a pad without one of its own).
// Several pads may be connected; the one whose drive changed last is the one that drives. A
// drive goes out only when it differs from the one sent, and never faster than the link carries:
// changes that come sooner are merged and the newest goes out when the link is free. A control
// that is off its rest position when its pad appears (a stick held, the initial values of a pad
// being opened) does nothing until it has been seen at rest, so that plugging in a pad never
// moves a camera.
class GamepadControl {
public:
    using Clock = std::chrono::steady_clock;

    GamepadControl(Station& station, const GamepadSettings& settings);
    // A camera this control left moving is stopped.
    ~GamepadControl();

    GamepadControl(const GamepadControl&) = delete;
    GamepadControl& operator=(const GamepadControl&) = delete;

    // The pad's controls act as the mapping says from now on; nothing: as the settings' mapping
    // says, whatever it says then (a pad without one of its own). A control whose action
    // changed waits to be seen at rest.
    void UseMapping(int pad, std::optional<PadMapping> mapping);
    // The newest reading of one pad; button commands are sent at once.
    void Update(int pad, const PadReading& reading);
    // The pad went away: what it drove stops.
    void Remove(int pad);
    // Sends the driving pad's drive if it changed and the link is free again.
    void Flush(Clock::time_point now);

    // The drive last sent, for whoever shows or checks it.
    const Drive& SentDrive() const { return m_sent; }

private:
    struct PadState {
        std::optional<PadMapping> mapping;
        PadReading previous;
        bool seen = false;
        // Per control: seen at rest since the pad appeared (or its action changed).
        std::array<bool, kPadAxisCount> axis_armed{};
        std::array<bool, kPadButtonCount> button_armed{};
        Drive drive;
    };

    const PadMapping& MappingOf(const PadState& state) const;
    void Arm(PadState& state, const PadReading& reading) const;
    Drive DriveOf(const PadState& state, const PadReading& reading) const;
    void RunPressedCommands(const PadState& state, const PadReading& reading);
    bool HeldAction(const PadState& state, const PadReading& reading, PadAction::Kind kind) const;

    Station& m_station;
    const GamepadSettings& m_settings;
    std::map<int, PadState> m_pads;
    int m_driving_pad = -1;
    Drive m_sent;
    std::uint8_t m_sent_address = 0;
    bool m_sent_before = false;
    Clock::time_point m_last_sent_at;
};
