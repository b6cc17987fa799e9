#pragma once

#include <cstdint>
#include <optional>

#include "command/motion.h"

// The keypad speed at start: the speed slider's start position gives it.
inline constexpr int kStartKeypadSpeed = 49;

// What the operator has picked on the keypad and the extended window. Every sender reads it at
// the moment it builds a frame.
struct KeypadState {
    std::uint8_t current_address = 1;      // 1..64, set by the device-number field
    int keypad_speed = kStartKeypadSpeed;  // 1..100, from the speed slider
    int preset_number = 1;                 // 1..255; its low byte goes on the wire
    int aux_selection_index = 0;           // row of the AUX list; the AUX number is one more
    std::optional<Motion> last_motion;     // the motion last sent since the last stop
};
