#pragma once

#include <optional>
#include <variant>

#include "command/speed.h"

// What the operator asks of a camera, in the operator's terms and in no protocol's: each codec
// says how its wire carries these, or that it cannot.

// Pan, tilt, zoom, focus and iris at once, each a signed speed; all still is the stop.
struct Drive {
    Speed pan;    // + right
    Speed tilt;   // + up
    Speed zoom;   // + tele
    Speed focus;  // + far
    Speed iris;   // + open
    // Pan beyond the top speed, on cameras that have such a gear (Pelco's turbo); others take it
    // as the top speed. No input of the program asks for it; a decoded frame may carry it.
    bool pan_turbo = false;

    bool IsStop() const {
        return pan.IsZero() && tilt.IsZero() && zoom.IsZero() && focus.IsZero() && iris.IsZero();
    }
    bool operator==(const Drive&) const = default;
};

struct PresetCommand {
    enum class Action { Store, Recall, Clear };
    Action action = Action::Recall;
    int number = 1;  // as the operator counts them, from 1
    // A recall's pan-tilt speed; still leaves the camera's own. Protocols without one refuse a
    // recall that asks for it.
    Speed speed{};
    bool operator==(const PresetCommand&) const = default;
};

struct AuxCommand {
    bool on = true;
    int number = 1;
    bool operator==(const AuxCommand&) const = default;
};

// Opens the camera's menu, or closes it when open. Protocols whose cameras have a command each
// way (VISCA's menu on and off) say which: open, or not; others toggle.
struct MenuCommand {
    std::optional<bool> open;
    bool operator==(const MenuCommand&) const = default;
};

// Ends a scan or a pan pattern.
struct PatternStopCommand {
    bool operator==(const PatternStopCommand&) const = default;
};

struct PatternCommand {
    enum class Kind { Scan, Pan };
    Kind kind = Kind::Scan;
    int speed = 1;  // 1..3
    bool operator==(const PatternCommand&) const = default;
};

// Stores where the head points now as the left or right end of the pan pattern.
struct LimitCommand {
    enum class Side { Left, Right };
    Side side = Side::Left;
    bool operator==(const LimitCommand&) const = default;
};

struct ResetCommand {
    bool operator==(const ResetCommand&) const = default;
};

using CameraCommand = std::variant<Drive, PresetCommand, AuxCommand, MenuCommand,
                                   PatternStopCommand, PatternCommand, LimitCommand, ResetCommand>;

// What a command does to a camera's motion: sets it moving until a stop, is the stop, or leaves
// the motion as it is (a preset, an AUX switch, a menu ...).
enum class CommandMotion { Moves, Stops, Neither };

inline CommandMotion MotionOf(const CameraCommand& command) {
    if (const auto* drive = std::get_if<Drive>(&command)) {
        return drive->IsStop() ? CommandMotion::Stops : CommandMotion::Moves;
    }
    return CommandMotion::Neither;
}

// A short name for the command, for a notice that a camera lacks it ("AUX on", "preset store").
const char* CommandName(const CameraCommand& command);
