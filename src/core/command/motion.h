#pragma once

#include <cstdint>

#include "command/camera_command.h"

// The twelve motions a key, a hotkey or a button holds: one direction of pan and tilt, zoom or
// focus.
enum class Motion : std::uint8_t {
    Left,
    Right,
    Up,
    Down,
    LeftUp,
    RightUp,
    LeftDown,
    RightDown,
    ZoomTele,
    ZoomWide,
    FocusFar,
    FocusNear,
};

// The keypad speed 1..100 as a fraction of the top speed.
Speed KeypadSpeed(int keypad_speed);

// The drive that holds the motion at the speed: pan and tilt at it for the directions, zoom and
// focus at it for theirs.
Drive DriveFor(Motion motion, Speed speed);

// The motion in the virtual camera's words: "left", "left-up", "zoom-tele", "focus-near" ...
const char* MotionName(Motion motion);
