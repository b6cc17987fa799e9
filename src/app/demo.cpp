#include "demo.h"

namespace {

CameraOptions CamerasOnAPty() {
    CameraOptions options;
    options.line = CameraOptions::Line::Pty;
    options.addresses = QStringLiteral("1-8");
    return options;
}

// The VISCA camera over IP: the keypad's camera 9, on a loopback port of its own.
constexpr int kViscaCamera = 9;

CameraOptions ViscaCameraOnLoopback() {
    CameraOptions options;
    options.line = CameraOptions::Line::Udp;
    options.udp_address = QHostAddress::LocalHost;
    options.udp_port = 0;  // any free port
    options.addresses = QStringLiteral("1");
    options.protocol.protocols = Protocols::Only(Protocol::ViscaOverIp);
    return options;
}

// The keypad at the top left, its extended window docked at its right, the cameras beyond.
constexpr QPoint kKeypadAt{40, 40};
constexpr int kCamerasLeft = 420;

}  // namespace

Demo::Demo()
    : m_store(m_dir.filePath(QStringLiteral("Talvero.conf"))),
      m_cameras(CamerasOnAPty()),
      m_window(m_cameras.Bus(), m_cameras.Line().Description()),
      m_visca(ViscaCameraOnLoopback()),
      m_visca_window(m_visca.Bus(), QStringLiteral("camera %1, VISCA over IP, %2")
                                        .arg(kViscaCamera)
                                        .arg(m_visca.Line().Description())) {}

void Demo::Configure(Settings& settings) const {
    settings.FlagCom = 1;
    settings.FlagLan = 0;
    settings.BaudRate = 9600;
    settings.ComDevice = m_cameras.Line().DevicePath();
    if (m_visca.Line().Port() != 0) {
        settings.CameraRows[kViscaCamera] = {Protocol::ViscaOverIp, CameraRow::Way::Udp,
                                             QHostAddress(QHostAddress::LocalHost).toIPv4Address(),
                                             m_visca.Line().Port(), 0};
    }
    settings.Left = kKeypadAt.x();
    settings.Top = kKeypadAt.y();
}

void Demo::ShowCameras() {
    m_window.move(kCamerasLeft, kKeypadAt.y());
    m_window.resize(560, 460);
    m_window.show();
    m_visca_window.move(kCamerasLeft, kKeypadAt.y() + 500);
    m_visca_window.resize(560, 340);
    m_visca_window.show();
}
