#pragma once

#include <chrono>
#include <map>
#include <optional>

#include "command/camera_command.h"

// Soft starts and stops for pan and tilt: a drive that changes either goes in steps from what
// the camera was last sent to what is asked, over the ramp time, so that a move on air eases in
// and out; the last step is the drive asked for itself, so a ramp to still ends in the
// protocol's stop, within the ramp time. Zoom, focus and iris take their new speeds at once.
// The ramp only computes the steps; the owner sends each (through the same door as every
// drive, so that a stop overtakes them) and cancels a camera's ramp whenever it stops it at once.
class DriveRamp {
public:
    // One step a frame or so: smooth on air, and few enough that a serial line keeps up.
    static constexpr std::chrono::milliseconds kStep{40};

    struct Step {
        Drive drive;
        // Whether another step follows after kStep.
        bool more = false;
    };

    // The drive asked for the camera, ramped over ramp (no ramp: at once). A stop asked with
    // hard_stop goes at once. The first step goes now.
    Step Aim(int camera, const Drive& target, std::chrono::milliseconds ramp, bool hard_stop);
    // The camera's next step; nothing once its ramp is over or cancelled.
    std::optional<Step> Next(int camera);
    // The camera was stopped at once: its ramp ends, and it is still.
    void Cancel(int camera);
    bool Ramping(int camera) const { return m_ramps.contains(camera); }

private:
    struct Axes {
        double pan = 0;
        double tilt = 0;
    };
    struct Ramp {
        Axes from;
        Drive target;
        int step = 0;
        int steps = 1;
    };

    Step StepOf(int camera, Ramp& ramp);

    // What each camera was last sent, pan and tilt as fractions of the top speed.
    std::map<int, Axes> m_sent;
    std::map<int, Ramp> m_ramps;
};
