#pragma once

#include <QPoint>
#include <QTemporaryDir>

#include "camera_window.h"
#include "settings/settings_store.h"
#include "virtual_cameras.h"

// The demonstration the run command starts: the keypad driving virtual Pelco cameras 1 to 8 over
// a pseudo-terminal of their own, and camera 9, a VISCA camera over IP on loopback, with the
// cameras' windows beside it. Its settings live in a
// folder of their own for the run: the operator's stored settings are neither read nor written.
class Demo {
public:
    Demo();

    // Empty when the cameras listen, else why not.
    const QString& Error() const { return m_cameras.Error(); }
    SettingsStore& Store() { return m_store; }
    // The demo's settings over a first start's: the serial link alone, to the cameras.
    void Configure(Settings& settings) const;
    // Shows the cameras' window to the right of where the keypad and its extended window stand.
    void ShowCameras();

private:
    QTemporaryDir m_dir;
    SettingsStore m_store;
    VirtualCameras m_cameras;
    CameraWindow m_window;
    VirtualCameras m_visca;
    CameraWindow m_visca_window;
};
