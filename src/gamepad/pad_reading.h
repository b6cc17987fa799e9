#pragma once

#include <array>

#include "settings/gamepad_settings.h"

// One gamepad's controls at one moment, scaled and oriented for driving a camera.
struct PadReading {
    double left_x = 0;         // -1 (left) .. 1 (right)
    double left_y = 0;         // -1 (pulled back) .. 1 (pushed forward)
    double right_y = 0;        // -1 (pulled back) .. 1 (pushed forward)
    double left_trigger = 0;   // 0 (released) .. 1 (fully pressed)
    double right_trigger = 0;  // 0 (released) .. 1 (fully pressed)
    std::array<bool, kPadButtonCount> buttons{};

    bool Pressed(PadButton button) const { return buttons[static_cast<int>(button)]; }
};
