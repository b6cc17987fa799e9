#pragma once

#include <cstdint>

#include "protocol/command_frame.h"

// A proportional drive: pan, tilt, zoom and focus at once, as one frame carries them. An input
// with analogue axes (a gamepad) builds these; the all-zero drive is the stop.
struct Drive {
    int pan = 0;    // -0x3F (left at full speed) .. 0x3F (right at full speed)
    int tilt = 0;   // -0x3F (down at full speed) .. 0x3F (up at full speed)
    int zoom = 0;   // +1 tele, -1 wide
    int focus = 0;  // +1 far, -1 near

    bool IsStop() const { return pan == 0 && tilt == 0 && zoom == 0 && focus == 0; }
    bool operator==(const Drive&) const = default;
};

// The frame of a drive: the direction bits, and the pan and tilt speeds in data 1 and data 2
// (clamped to 0x3F). A drive with everything at zero is the stop frame.
CommandFrame BuildDriveFrame(std::uint8_t address, const Drive& drive);
