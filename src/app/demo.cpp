#include "demo.h"

namespace {

CameraOptions CamerasOnAPty() {
    CameraOptions options;
    options.line = CameraOptions::Line::Pty;
    options.addresses = QStringLiteral("1-4");
    options.protocol.protocols = Protocols::Only(Protocol::PelcoD);
    return options;
}

// The keypad's cameras 5 to 8 are VISCA cameras over IP.
constexpr int kFirstViscaCamera = 5;
constexpr int kLastViscaCamera = 8;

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

Demo::ViscaCamera::ViscaCamera(int camera_number)
    : number(camera_number),
      camera(ViscaCameraOnLoopback()),
      window(camera.Bus(), QStringLiteral("camera %1, VISCA over IP, %2")
                               .arg(camera_number)
                               .arg(camera.Line().Description())) {}

Demo::Demo()
    : m_store(m_dir.filePath(QStringLiteral("Talvero.conf"))),
      m_cameras(CamerasOnAPty()),
      m_window(m_cameras.Bus(), m_cameras.Line().Description()) {
    m_visca_tabs.setWindowTitle(QStringLiteral("Talvero cameras 5-8, VISCA over IP"));
    for (int number = kFirstViscaCamera; number <= kLastViscaCamera; ++number) {
        m_visca.push_back(std::make_unique<ViscaCamera>(number));
        CameraWindow* window = &m_visca.back()->window;
        m_visca_tabs.addTab(window, QStringLiteral("Camera %1").arg(number));
        // The page in view is the camera the keypad drives.
        QObject::connect(&m_visca.back()->camera.Bus(), &CameraBus::FrameApplied, &m_visca_tabs,
                         [this, window] { m_visca_tabs.setCurrentWidget(window); });
    }
}

QString Demo::Error() const {
    if (!m_cameras.Error().isEmpty()) {
        return m_cameras.Error();
    }
    for (const auto& visca : m_visca) {
        if (!visca->camera.Error().isEmpty()) {
            return visca->camera.Error();
        }
    }
    return {};
}

void Demo::Configure(Settings& settings) const {
    settings.FlagCom = 1;
    settings.FlagLan = 0;
    settings.BaudRate = 9600;
    settings.ComDevice = m_cameras.Line().DevicePath();
    for (const auto& visca : m_visca) {
        settings.CameraRows[visca->number] = {
            Protocol::ViscaOverIp,
            TransportKind::Udp,
            {QHostAddress(QHostAddress::LocalHost).toString(), visca->camera.Line().Port(), {}}};
    }
    settings.Left = kKeypadAt.x();
    settings.Top = kKeypadAt.y();
}

void Demo::ShowCameras() {
    m_window.move(kCamerasLeft, kKeypadAt.y());
    m_window.resize(560, 420);
    m_window.show();
    m_visca_tabs.move(kCamerasLeft, kKeypadAt.y() + 460);
    m_visca_tabs.resize(560, 380);
    m_visca_tabs.show();
}
