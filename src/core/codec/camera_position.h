#pragma once

#include <optional>

// Where a camera points, as far as its answers told: pan in degrees as the camera counts them
// (clockwise), tilt in degrees above the horizon (below it negative), zoom from 0 (widest) to 1
// (the longest focal length). An axis the answers did not tell stays empty.
struct CameraPosition {
    std::optional<double> pan;
    std::optional<double> tilt;
    std::optional<double> zoom;

    // The axes the other tells, over this one's.
    void Take(const CameraPosition& other) {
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
