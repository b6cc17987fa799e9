#pragma once

#include <optional>

#include <QString>

#include "codec/camera_position.h"
#include "command/speed.h"
#include "onvif/ptz_replies.h"

// A signed speed as a velocity in the camera's range: the fraction of the range's end on the
// speed's side (a camera whose range is -1..1 takes 0.5 for half speed, one whose range is
// -100..100 takes 50).
double VelocityFor(const Speed& speed, const AxisRange& range);

// Where an ONVIF camera points: pan and tilt in degrees when its spaces say the range, otherwise
// as a share of the range (0 at one end, 1 at the other); zoom from 0 (widest) to 1.
struct OnvifPosition {
    std::optional<double> pan;
    std::optional<double> tilt;
    bool degrees = false;
    std::optional<double> zoom;
    bool moving = false;

    // The position as the keypad's other cameras tell theirs (pan and tilt as a share of the
    // range when the camera's range is unknown).
    CameraPosition AsCameraPosition() const;
};

OnvifPosition PositionOf(const PtzStatus& status, const PtzNodeFacts& node);
// "pan 23.50 tilt -4.00 zoom 12.0%", or with an unknown range "pan 55.0% tilt 40.0% zoom 12.0%";
// then ", moving" while it moves.
QString PositionText(const OnvifPosition& position);
