/*
 * Turns a stick's deflection into a signed speed, using the same clamped deadzone for the at-rest
 * test and for the scaling.
 */
#include "stick_speed.h"

#include <algorithm>
#include <cmath>

namespace {

double Deadzone(const GamepadSettings& settings) {
    // At most 0.9, so StickSpeed never divides by zero.
    return std::clamp(settings.deadzone_percent, 0, 90) / 100.0;
}

}  // namespace

bool BeyondDeadzone(double deflection, const GamepadSettings& settings) {
    return std::fabs(deflection) > Deadzone(settings);
}

int StickSpeed(double deflection, const GamepadSettings& settings) {
    if (!BeyondDeadzone(deflection, settings)) {
        return 0;
    }
    const double deadzone = Deadzone(settings);
    // Deadzone 20, curve 2, cap 40: -0.6 gives travel 0.5, shaped 0.25 and speed 10, returned as
    // -10.
    const double travel = (std::min(std::fabs(deflection), 1.0) - deadzone) / (1.0 - deadzone);
    const double shaped = std::pow(travel, std::clamp(settings.curve, 1.0, 4.0));
    const int cap = std::clamp(settings.speed_cap, 1, kStickSpeedSteps);
    // Rounding can give 0 just past the deadzone; the floor of 1 keeps that a movement.
    const int speed = std::clamp(static_cast<int>(std::lround(shaped * cap)), 1, cap);
    return deflection < 0 ? -speed : speed;
}
