#include "pelco/motion_frames.h"

#include "pelco/drive_frames.h"
#include "pelco/pelco_d.h"

std::uint8_t SpeedByte(int keypad_speed) {
    // ceil(63 s / 100) is 1 + floor(63 s / 100) for every s below 100, and 63 at 100.
    return static_cast<std::uint8_t>(KeypadSpeed(keypad_speed).Steps(pelco_d::kTopSpeed));
}

CommandFrame BuildMotionFrame(Motion motion, std::uint8_t address, int keypad_speed) {
    return BuildDriveFrame(address, DriveFor(motion, KeypadSpeed(keypad_speed)));
}

CommandFrame BuildStopFrame(std::uint8_t address) {
    return BuildDriveFrame(address, Drive{});
}
