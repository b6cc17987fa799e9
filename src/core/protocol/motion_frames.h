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

// Pan/tilt speed byte for a keypad speed of 1..100: 0x01 at 1 up to 0x40 at 100. The top value
// lies one above the 0x3F where Pelco-D's speed range ends; cameras in the field accept it.
std::uint8_t SpeedByte(int keypad_speed);

// The LeftDown key has always used 62/100 instead of 63/100 (0x01..0x3F); cameras are tuned
// to what they receive, so it stays.
std::uint8_t LeftDownSpeedByte(int keypad_speed);

CommandFrame BuildMotionFrame(Motion motion, std::uint8_t address, int keypad_speed);
CommandFrame BuildStopFrame(std::uint8_t address);
