#include "pelco/drive_frames.h"

#include <algorithm>

#include "pelco/pelco_d.h"

namespace {

using namespace pelco_d;

std::uint8_t SpeedOf(const Speed& speed) {
    return static_cast<std::uint8_t>(std::min(speed.Steps(kTopSpeed), int{kTopSpeed}));
}

// Bits for a signed axis: the positive one, the negative one, or none.
std::uint8_t BitsOf(const Speed& speed, std::uint8_t positive, std::uint8_t negative) {
    if (speed.IsZero()) {
        return 0;
    }
    return speed.Sign() > 0 ? positive : negative;
}

Speed AxisOf(bool positive, bool negative, Speed magnitude) {
    if (positive == negative) {
        return {};
    }
    return positive ? magnitude : magnitude.Negated();
}

}  // namespace

CommandFrame BuildDriveFrame(std::uint8_t address, const Drive& drive) {
    const std::uint8_t command2 =
        BitsOf(drive.pan, kPanRight, kPanLeft) | BitsOf(drive.tilt, kTiltUp, kTiltDown) |
        BitsOf(drive.zoom, kZoomTele, kZoomWide) | BitsOf(drive.focus, kFocusFar, 0);
    const std::uint8_t command1 =
        BitsOf(drive.focus, 0, kFocusNear) | BitsOf(drive.iris, kIrisOpen, kIrisClose);
    const bool turbo = drive.pan_turbo && !drive.pan.IsZero();
    return BuildCommandFrame(address, command1, command2, turbo ? kTurboSpeed : SpeedOf(drive.pan),
                             SpeedOf(drive.tilt));
}

Drive DriveOfFrame(const CommandFrame& command) {
    const std::uint8_t command1 = command[2];
    const std::uint8_t command2 = command[3];
    const auto has = [](std::uint8_t bits, std::uint8_t bit) { return (bits & bit) != 0; };
    Drive drive;
    drive.pan =
        AxisOf(has(command2, kPanRight), has(command2, kPanLeft), Speed(command[4], kTopSpeed));
    drive.pan_turbo = !drive.pan.IsZero() && command[4] > kTopSpeed;
    drive.tilt =
        AxisOf(has(command2, kTiltUp), has(command2, kTiltDown), Speed(command[5], kTopSpeed));
    drive.zoom = AxisOf(has(command2, kZoomTele), has(command2, kZoomWide), Speed::Full());
    drive.focus = AxisOf(has(command2, kFocusFar), has(command1, kFocusNear), Speed::Full());
    drive.iris = AxisOf(has(command1, kIrisOpen), has(command1, kIrisClose), Speed::Full());
    return drive;
}
