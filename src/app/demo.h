#pragma once

#include <memory>
#include <vector>

#include <QPoint>
#include <QTabWidget>
#include <QTemporaryDir>

#include "camera_window.h"
#include "settings/settings_store.h"
#include "snapshot_server.h"
#include "virtual_cameras.h"

// The demonstration the run command starts: a mixed site, the keypad driving virtual Pelco-D
// cameras 1 to 4 over a pseudo-terminal of their own and VISCA cameras 5 to 8 over IP on loopback
// (each at a port of its own, as real ones are), with the cameras' windows beside it; each camera
// serves its view as a snapshot on loopback, which its row names, so that stored presets get
// their pictures. Its settings
// live in a folder of their own for the run: the operator's stored settings are neither read nor
// written.
class Demo {
public:
    Demo();

    // Empty when the cameras listen, else why not.
    QString Error() const;
    SettingsStore& Store() { return m_store; }
    // The demo's settings over a first start's: the serial link to the Pelco cameras, and a row
    // for each VISCA camera.
    void Configure(Settings& settings) const;
    // Shows the cameras' windows to the right of where the keypad and its extended window stand.
    void ShowCameras();

private:
    // One VISCA camera over IP and its view.
    struct ViscaCamera {
        explicit ViscaCamera(int camera_number);
        int number;
        VirtualCameras camera;
        CameraWindow window;
        SnapshotServer snapshots;
    };

    QTemporaryDir m_dir;
    SettingsStore m_store;
    VirtualCameras m_cameras;
    CameraWindow m_window;
    SnapshotServer m_snapshots;
    // Before the cameras: their views are its pages, and leave it as they go.
    QTabWidget m_visca_tabs;
    std::vector<std::unique_ptr<ViscaCamera>> m_visca;
};
