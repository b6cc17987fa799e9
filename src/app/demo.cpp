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

// The keypad's cameras 9 and 10 are ONVIF cameras, logging in as the demo's operator.
constexpr int kFirstOnvifCamera = 9;
const OnvifCredentials kOnvifLogin{QStringLiteral("operator"), QStringLiteral("demo")};

OnvifCameraOptions OnvifCameraWithLogin(const OnvifQuirks& quirks) {
    OnvifCameraOptions options;
    options.credentials = kOnvifLogin;
    options.quirks = quirks;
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

Demo::OnvifDemoCamera::OnvifDemoCamera(int camera_number, const OnvifQuirks& quirks)
    : number(camera_number),
      bus({OnvifCamera::kAddress}, SteadyClockFromNow()),
      camera(bus, quirks),
      server(camera, OnvifCameraWithLogin(quirks)),
      problem(server.Listen(QHostAddress(QHostAddress::LocalHost), 0)),
      window(bus, QStringLiteral("camera %1, ONVIF, %2%3")
                      .arg(camera_number)
                      .arg(server.DeviceAddress())
                      .arg(quirks.no_stop ? QStringLiteral(", no working Stop") : QString())) {}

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
    m_onvif_tabs.setWindowTitle(QStringLiteral("Talvero cameras 9-10, ONVIF"));
    OnvifQuirks without_stop;
    without_stop.no_stop = true;
    for (const OnvifQuirks& quirks : {OnvifQuirks{}, without_stop}) {
        const int number = kFirstOnvifCamera + static_cast<int>(m_onvif.size());
        m_onvif.push_back(std::make_unique<OnvifDemoCamera>(number, quirks));
        CameraWindow* window = &m_onvif.back()->window;
        m_onvif_tabs.addTab(window, QStringLiteral("Camera %1").arg(number));
        QObject::connect(&m_onvif.back()->camera, &OnvifCamera::Answered, &m_onvif_tabs,
                         [this, window] { m_onvif_tabs.setCurrentWidget(window); });
        m_credentials.Keep(number, kOnvifLogin.password);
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
    for (const auto& onvif : m_onvif) {
        if (!onvif->problem.isEmpty()) {
            return onvif->problem;
        }
    }
    return {};
}

void Demo::Configure(Settings& settings) const {
    settings.FlagCom = 1;
    settings.FlagLan = 0;
    settings.BaudRate = 9600;
    settings.ComDevice = m_cameras.Line().DevicePath();
    // Every camera there is has a row with its name, and the device lists name none: remote
    // clients are told of these ten cameras alone.
    settings.StringNum.fill(QString());
    for (int number = 1; number < kFirstViscaCamera; ++number) {
        CameraRow dome(Protocol::PelcoD, TransportKind::Serial);
        dome.name = QStringLiteral("Dome %1").arg(number);
        settings.CameraRows[number] = dome;
    }
    for (const auto& visca : m_visca) {
        CameraRow row(
            Protocol::ViscaOverIp, TransportKind::Udp,
            {QHostAddress(QHostAddress::LocalHost).toString(), visca->camera.Line().Port(), {}});
        row.name = QStringLiteral("VISCA %1").arg(visca->number);
        settings.CameraRows[visca->number] = row;
    }
    for (const auto& onvif : m_onvif) {
        CameraRow row = *OnvifRowOfUrl(onvif->server.DeviceAddress());
        row.user = kOnvifLogin.user;
        row.name = QStringLiteral("ONVIF %1").arg(onvif->number);
        settings.CameraRows[onvif->number] = row;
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
    m_onvif_tabs.move(kCamerasLeft + 600, kKeypadAt.y());
    m_onvif_tabs.resize(560, 420);
    m_onvif_tabs.show();
}
