#pragma once

#include <cstdint>

#include "protocol/command_frame.h"

// The twelve camera motions. The numbers are what the keypad records as its last motion, so
// that a held key does not resend its frame.
enum class Motion : std::uint8_t {
    Left = 1,
    Right = 2,
    Up = 3,
    Down = 4,
    LeftUp = 5,
    RightUp = 6,
    LeftDown = 7,
    RightDown = 8,
    ZoomTele = 9,
    ZoomWide = 10,
    FocusFar = 11,
    FocusNear = 12,
};

// Pan/tilt speed byte for a keypad speed of 1..100, the same for all eight directions:
// 1 + floor(s * 63 / 100), held to 0x3F, where Pelco's pan and tilt speed range ends (0x40 would
// ask for turbo). 0x01 at 1, 0x20 at 50, 0x3F at 99 and 100.
std::uint8_t SpeedByte(int keypad_speed);

CommandFrame BuildMotionFrame(Motion motion, std::uint8_t address, int keypad_speed);
CommandFrame BuildStopFrame(std::uint8_t address);
