#pragma once

#include <array>

#include "settings/gamepad_settings.h"

// One gamepad's controls at one moment, scaled and oriented for driving a camera: each stick axis
// -1..1 (right and forward positive), each trigger 0 (released) .. 1 (fully pressed).
struct PadReading {
    std::array<double, kPadAxisCount> axes{};
    std::array<bool, kPadButtonCount> buttons{};

    double Axis(PadAxis axis) const { return axes[static_cast<int>(axis)]; }
    double& Axis(PadAxis axis) { return axes[static_cast<int>(axis)]; }
    bool Pressed(PadButton button) const { return buttons[static_cast<int>(button)]; }
};
