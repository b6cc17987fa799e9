#pragma once

#include <initializer_list>

#include "pad_reading.h"

// Readings as a test writes them: a stick position, then the buttons held.
inline PadReading Stick(double x, double y, std::initializer_list<PadButton> held = {}) {
    PadReading reading;
    reading.Axis(PadAxis::LeftX) = x;
    reading.Axis(PadAxis::LeftY) = y;
    for (const PadButton button : held) {
        reading.buttons[static_cast<int>(button)] = true;
    }
    return reading;
}

inline PadReading Held(std::initializer_list<PadButton> held) {
    return Stick(0, 0, held);
}

inline PadReading Centre() {
    return Stick(0, 0);
}
