#pragma once

#include <cstdint>
#include <optional>

#include "command/camera_command.h"
#include "pelco/command_frame.h"

// A drive in Pelco-D's layout: the direction bits, and the pan and tilt speeds in data 1 and
// data 2 on Pelco's scale of 1..0x3F, or turbo (0x40) on a panning drive that asks for it. Zoom and
// focus have no speed in the frame; iris neither. The all-still drive is the stop frame.
CommandFrame BuildDriveFrame(std::uint8_t address, const Drive& drive);

// The drive a standard (not extended) command says, its speeds as fractions of Pelco's top; a pan
// speed byte beyond the top is the top speed with the turbo asked for.
Drive DriveOfFrame(const CommandFrame& command);

// Pelco's Set Zoom Speed for the drive's chosen zoom speed (Drive::zoom_speed_setting): on the
// scale 0..3, the slowest step at or above the fraction of the top (any speed up to a quarter is
// step 0, the top speed step 3).
CommandFrame BuildZoomSpeedFrame(std::uint8_t address, const Speed& zoom_speed);

// The zoom speed step (0..3) a Set Zoom Speed frame sets; nothing for any other frame, or a step
// beyond the top.
std::optional<int> ZoomSpeedOfFrame(const CommandFrame& command);
