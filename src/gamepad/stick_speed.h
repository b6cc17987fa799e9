#pragma once

#include "settings/gamepad_settings.h"

// The signed pan or tilt speed byte for a stick deflection of -1..1: zero inside the deadzone;
// beyond it the rest of the travel is rescaled to 0..1, raised to the curve's exponent and
// scaled to 1..speed cap, so that the slowest speed lies just past the deadzone and full
// deflection gives the cap.
int StickSpeed(double deflection, const GamepadSettings& settings);

// Whether a deflection or a trigger's travel (either sign) lies beyond the deadzone.
bool BeyondDeadzone(double deflection, const GamepadSettings& settings);
