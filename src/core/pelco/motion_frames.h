#pragma once

#include <cstdint>

#include "command/motion.h"
#include "pelco/command_frame.h"

// The Pelco-D pan/tilt speed byte for a keypad speed of 1..100, the same for all eight
// directions: 1 + floor(s * 63 / 100), held to 0x3F, where Pelco's pan and tilt speed range ends
// (0x40 would ask for turbo). 0x01 at 1, 0x20 at 50, 0x3F at 99 and 100.
std::uint8_t SpeedByte(int keypad_speed);

// A motion at a keypad speed, and the stop, as Pelco-D frames.
CommandFrame BuildMotionFrame(Motion motion, std::uint8_t address, int keypad_speed);
CommandFrame BuildStopFrame(std::uint8_t address);
