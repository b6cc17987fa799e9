#include "pelco/command_motion.h"

#include "pelco/pelco_d.h"

CommandMotion MotionOfCommand(const CommandFrame& command) {
    using namespace pelco_d;
    const std::uint8_t command1 = command[2];
    const std::uint8_t command2 = command[3];
    if ((command2 & kExtendedBit) != 0) {
        return CommandMotion::Neither;
    }
    constexpr std::uint8_t kMovingCommand1 = kFocusNear | kIrisOpen | kIrisClose;
    constexpr std::uint8_t kMovingCommand2 =
        kPanRight | kPanLeft | kTiltUp | kTiltDown | kZoomTele | kZoomWide | kFocusFar;
    if ((command1 & kMovingCommand1) != 0 || (command2 & kMovingCommand2) != 0) {
        return CommandMotion::Moves;
    }
    // Camera on/off and the scan switch ride in command 1 of a frame that moves nothing.
    if ((command1 & (kCameraOnOff | kAutoScan)) != 0) {
        return CommandMotion::Neither;
    }
    return CommandMotion::Stops;
}
