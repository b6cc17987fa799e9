#include "protocol/motion_frames.h"

#include <algorithm>

#include "protocol/pelco_d.h"

namespace {

using namespace pelco_d;

}  // namespace

std::uint8_t SpeedByte(int keypad_speed) {
    return static_cast<std::uint8_t>(std::min(1 + keypad_speed * 63 / 100, int{kTopSpeed}));
}

CommandFrame BuildMotionFrame(Motion motion, std::uint8_t address, int keypad_speed) {
    const std::uint8_t s = SpeedByte(keypad_speed);
    switch (motion) {
        case Motion::Left:
            return BuildCommandFrame(address, 0, kPanLeft, s, 0);
        case Motion::Right:
            return BuildCommandFrame(address, 0, kPanRight, s, 0);
        case Motion::Up:
            return BuildCommandFrame(address, 0, kTiltUp, 0, s);
        case Motion::Down:
            return BuildCommandFrame(address, 0, kTiltDown, 0, s);
        case Motion::LeftUp:
            return BuildCommandFrame(address, 0, kPanLeft | kTiltUp, s, s);
        case Motion::RightUp:
            return BuildCommandFrame(address, 0, kPanRight | kTiltUp, s, s);
        case Motion::LeftDown:
            return BuildCommandFrame(address, 0, kPanLeft | kTiltDown, s, s);
        case Motion::RightDown:
            return BuildCommandFrame(address, 0, kPanRight | kTiltDown, s, s);
        case Motion::ZoomTele:
            return BuildCommandFrame(address, 0, kZoomTele, 0, 0);
        case Motion::ZoomWide:
            return BuildCommandFrame(address, 0, kZoomWide, 0, 0);
        case Motion::FocusFar:
            return BuildCommandFrame(address, 0, kFocusFar, 0, 0);
        case Motion::FocusNear:
            return BuildCommandFrame(address, kFocusNear, 0, 0, 0);
    }
    return BuildStopFrame(address);
}

CommandFrame BuildStopFrame(std::uint8_t address) {
    return BuildCommandFrame(address, 0, 0, 0, 0);
}
