#pragma once

#include <optional>

// Where a camera points, as far as its answers told: pan in degrees as the camera counts them
// (clockwise), tilt in degrees above the horizon (below it negative), zoom from 0 (widest) to 1
// (the longest focal length). An axis the answers did not tell stays empty. A camera that does
// not say what its range stands for in degrees (ONVIF's generic space) tells pan and tilt as a
// share of the range instead, 0 at one end and 1 at the other.
struct CameraPosition {
    std::optional<double> pan;
    std::optional<double> tilt;
    std::optional<double> zoom;
    bool pan_tilt_as_share = false;

    // The axes the other tells, over this one's.
    void Take(const CameraPosition& other) {
        if (other.pan || other.tilt) {
            pan_tilt_as_share = other.pan_tilt_as_share;
        }
        pan = other.pan ? other.pan : pan;
        tilt = other.tilt ? other.tilt : tilt;
        zoom = other.zoom ? other.zoom : zoom;
    }
    bool operator==(const CameraPosition&) const = default;
};

// One answer to a position query: the camera's wire address and what it told.
struct HeardPosition {
    int wire_address = 0;
    CameraPosition position;
};
