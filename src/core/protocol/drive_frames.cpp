#include "protocol/drive_frames.h"

#include <algorithm>
#include <cstdlib>

#include "protocol/pelco_d.h"

namespace {

using namespace pelco_d;

std::uint8_t SpeedOf(int signed_speed) {
    return static_cast<std::uint8_t>(std::min(std::abs(signed_speed), int{kTopSpeed}));
}

}  // namespace

CommandFrame BuildDriveFrame(std::uint8_t address, const Drive& drive) {
    std::uint8_t command1 = 0;
    std::uint8_t command2 = 0;
    if (drive.pan != 0) {
        command2 |= drive.pan > 0 ? kPanRight : kPanLeft;
    }
    if (drive.tilt != 0) {
        command2 |= drive.tilt > 0 ? kTiltUp : kTiltDown;
    }
    if (drive.zoom != 0) {
        command2 |= drive.zoom > 0 ? kZoomTele : kZoomWide;
    }
    if (drive.focus > 0) {
        command2 |= kFocusFar;
    } else if (drive.focus < 0) {
        command1 |= kFocusNear;
    }
    return BuildCommandFrame(address, command1, command2, SpeedOf(drive.pan), SpeedOf(drive.tilt));
}
