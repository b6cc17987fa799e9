#pragma once

#include <cstdint>

#include "command/camera_command.h"
#include "pelco/command_frame.h"

// A drive in Pelco-D's layout: the direction bits, and the pan and tilt speeds in data 1 and
// data 2 on Pelco's scale of 1..0x3F, or turbo (0x40) on a panning drive that asks for it. Zoom and
// focus have no speed in the frame; iris neither. The all-still drive is the stop frame.
CommandFrame BuildDriveFrame(std::uint8_t address, const Drive& drive);

// The drive a standard (not extended) command says, its speeds as fractions of Pelco's top; a pan
// speed byte beyond the top is the top speed with the turbo asked for.
Drive DriveOfFrame(const CommandFrame& command);
