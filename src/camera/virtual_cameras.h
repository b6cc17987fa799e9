#pragma once

#include <memory>
#include <vector>

#include "camera_bus.h"
#include "camera_line.h"
#include "camera_options.h"

// The cameras and the line they listen on, on one clock: what talvero-camera runs, and what the
// keypad's demonstration starts beside itself.
class VirtualCameras {
public:
    explicit VirtualCameras(const CameraOptions& options, CameraClock now = SteadyClockFromNow());

    // Empty when the line is open, else why not.
    const QString& Error() const { return m_line->Error(); }
    CameraBus& Bus() { return m_bus; }
    const CameraLine& Line() const { return *m_line; }
    CameraLine& Line() { return *m_line; }

private:
    CameraBus m_bus;
    std::unique_ptr<CameraLine> m_line;
};
