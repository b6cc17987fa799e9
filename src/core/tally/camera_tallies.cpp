/*
 * Maps the display indexes in a switcher's packets to cameras and remembers the cameras' tallies.
 * UseCameras builds the mapping both ways; Apply looks displays up in it and passes what they say
 * to Set. UseCameras has to come first, since without a mapping Apply finds no camera.
 */
#include "tally/camera_tallies.h"

void CameraTallies::UseCameras(const std::vector<int>& cameras,
                               const std::map<int, CameraRow>& rows) {
    m_index_of.clear();
    m_cameras_at.clear();
    for (const int camera : cameras) {
        const auto row = rows.find(camera);
        // With cameras 1 and 2, and tally 5 in the row of camera 1, index 5 names camera 1 and
        // index 2 names camera 2.
        const int index = row != rows.end() && row->second.tally ? *row->second.tally : camera;
        m_index_of[camera] = index;
        m_cameras_at[index].push_back(camera);
    }
    // Names reads the m_index_of just refilled, so this has to come last.
    std::erase_if(m_tally, [this](const auto& known) { return !Names(known.first); });
}

CameraTallies::Heard CameraTallies::Apply(const std::vector<DisplayTally>& displays) {
    Heard heard;
    const auto change = [&](int camera, Tally tally) {
        if (Set(camera, tally)) {
            // A camera that changes again moves to the end and is listed once: changes to 1, 2, 1
            // give 2, 1.
            std::erase(heard.changed, camera);
            heard.changed.push_back(camera);
        }
    };
    for (const DisplayTally& display : displays) {
        if (display.broadcast) {
            for (const auto& [camera, index] : m_index_of) {
                change(camera, display.tally);
            }
            continue;
        }
        const auto named = m_cameras_at.find(display.index);
        if (named == m_cameras_at.end()) {
            heard.unknown_indexes.push_back(display.index);
            continue;
        }
        for (const int camera : named->second) {
            change(camera, display.tally);
        }
    }
    return heard;
}

bool CameraTallies::Set(int camera, Tally tally) {
    const Tally before = Of(camera);
    // None is kept as no entry, which Of reads back as None.
    if (tally == Tally::None) {
        m_tally.erase(camera);
    } else {
        m_tally[camera] = tally;
    }
    return before != tally;
}

Tally CameraTallies::Of(int camera) const {
    const auto found = m_tally.find(camera);
    return found == m_tally.end() ? Tally::None : found->second;
}

std::vector<int> CameraTallies::Cameras() const {
    std::vector<int> cameras;
    for (const auto& [camera, index] : m_index_of) {
        cameras.push_back(camera);
    }
    return cameras;
}
