#include "command/motion.h"

#include <algorithm>

namespace {

constexpr int kKeypadSpeedSteps = 100;

struct MotionAxes {
    int pan;    // -1 left, +1 right
    int tilt;   // -1 down, +1 up
    int zoom;   // -1 wide, +1 tele
    int focus;  // -1 near, +1 far
    const char* name;
};

constexpr MotionAxes AxesOf(Motion motion) {
    switch (motion) {
        case Motion::Left:
            return {-1, 0, 0, 0, "left"};
        case Motion::Right:
            return {1, 0, 0, 0, "right"};
        case Motion::Up:
            return {0, 1, 0, 0, "up"};
        case Motion::Down:
            return {0, -1, 0, 0, "down"};
        case Motion::LeftUp:
            return {-1, 1, 0, 0, "left-up"};
        case Motion::RightUp:
            return {1, 1, 0, 0, "right-up"};
        case Motion::LeftDown:
            return {-1, -1, 0, 0, "left-down"};
        case Motion::RightDown:
            return {1, -1, 0, 0, "right-down"};
        case Motion::ZoomTele:
            return {0, 0, 1, 0, "zoom-tele"};
        case Motion::ZoomWide:
            return {0, 0, -1, 0, "zoom-wide"};
        case Motion::FocusFar:
            return {0, 0, 0, 1, "focus-far"};
        case Motion::FocusNear:
            return {0, 0, 0, -1, "focus-near"};
    }
    return {0, 0, 0, 0, "none"};
}

Speed Signed(Speed speed, int sign) {
    if (sign == 0) {
        return {};
    }
    return sign * speed.Sign() < 0 ? speed.Negated() : speed;
}

}  // namespace

Speed KeypadSpeed(int keypad_speed) {
    return {std::clamp(keypad_speed, 1, kKeypadSpeedSteps), kKeypadSpeedSteps};
}

Drive DriveFor(Motion motion, Speed speed) {
    const MotionAxes axes = AxesOf(motion);
    Drive drive;
    drive.pan = Signed(speed, axes.pan);
    drive.tilt = Signed(speed, axes.tilt);
    drive.zoom = Signed(speed, axes.zoom);
    drive.focus = Signed(speed, axes.focus);
    return drive;
}

const char* MotionName(Motion motion) {
    return AxesOf(motion).name;
}
