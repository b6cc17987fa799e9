#pragma once

#include <memory>
#include <vector>

#include <QPoint>
#include <QTabWidget>
#include <QTemporaryDir>

#include "camera_window.h"
#include "onvif/onvif_camera.h"
#include "onvif/onvif_camera_server.h"
#include "settings/credentials_file.h"
#include "settings/settings_store.h"
#include "virtual_cameras.h"

// The demonstration the run command starts: a mixed site, the keypad driving virtual Pelco-D
// cameras 1 to 4 over a pseudo-terminal of their own, VISCA cameras 5 to 8 over IP on loopback
// (each at a port of its own, as real ones are) and ONVIF cameras 9 and 10 over HTTP on loopback
// (10 without a working Stop, as some domes are), with the cameras' windows beside it. Its
// settings and the ONVIF cameras' passwords live in a folder of their own for the run: the
// operator's stored settings and secret store are neither read nor written.
class Demo {
public:
    Demo();

    // Empty when the cameras listen, else why not.
    QString Error() const;
    SettingsStore& Store() { return m_store; }
    // The demo's settings over a first start's: the serial link to the Pelco cameras, and a row
    // for each VISCA and each ONVIF camera.
    void Configure(Settings& settings) const;
    // The ONVIF cameras' passwords.
    CameraCredentials& Credentials() { return m_credentials; }
    // Shows the cameras' windows to the right of where the keypad and its extended window stand.
    void ShowCameras();

private:
    // One VISCA camera over IP and its view.
    struct ViscaCamera {
        explicit ViscaCamera(int camera_number);
        int number;
        VirtualCameras camera;
        CameraWindow window;
    };

    // One ONVIF camera on a loopback port of its own, with its login, and its view.
    struct OnvifDemoCamera {
        OnvifDemoCamera(int camera_number, const OnvifQuirks& quirks);
        int number;
        CameraBus bus;
        OnvifCamera camera;
        OnvifCameraServer server;
        QString problem;
        CameraWindow window;
    };

    QTemporaryDir m_dir;
    SettingsStore m_store;
    CredentialsFile m_credentials{m_dir.path()};
    VirtualCameras m_cameras;
    CameraWindow m_window;
    // Before the cameras: their views are its pages, and leave it as they go.
    QTabWidget m_visca_tabs;
    std::vector<std::unique_ptr<ViscaCamera>> m_visca;
    QTabWidget m_onvif_tabs;
    std::vector<std::unique_ptr<OnvifDemoCamera>> m_onvif;
};
