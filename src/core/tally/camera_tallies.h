#pragma once

#include <map>
#include <vector>

#include "settings/camera_row.h"
#include "tally/tally.h"

// Every camera's tally as the switcher last told it, and which display index names which
// camera: a camera's row may give its index ("tally N"); any other camera is named by its
// number. Cameras the switcher never named are on neither.
class CameraTallies {
public:
    // The cameras tally can name from now on: those given, by their rows' indexes. What is known
    // of a camera that is still among them is kept; the others are forgotten.
    void UseCameras(const std::vector<int>& cameras, const std::map<int, CameraRow>& rows);

    // What a TSL packet did: the cameras whose tally changed, in the order the displays named
    // them, and the indexes that name no camera (a source that is no camera: a VT, a graphic).
    struct Heard {
        std::vector<int> changed;
        std::vector<int> unknown_indexes;
    };
    Heard Apply(const std::vector<DisplayTally>& displays);
    // One camera's tally, as a remote client says it; false when it was that already.
    bool Set(int camera, Tally tally);

    Tally Of(int camera) const;
    // Whether tally can name the camera at all.
    bool Names(int camera) const { return m_index_of.contains(camera); }
    // The cameras tally can name, in order.
    std::vector<int> Cameras() const;

private:
    std::map<int, int> m_index_of;
    std::map<int, std::vector<int>> m_cameras_at;
    std::map<int, Tally> m_tally;
};
