#include "demo.h"

namespace {

CameraOptions CamerasOnAPty() {
    CameraOptions options;
    options.line = CameraOptions::Line::Pty;
    options.addresses = QStringLiteral("1-8");
    return options;
}

// The keypad at the top left, its extended window docked at its right, the cameras beyond.
constexpr QPoint kKeypadAt{40, 40};
constexpr int kCamerasLeft = 420;

}  // namespace

Demo::Demo()
    : m_store(m_dir.filePath(QStringLiteral("Talvero.conf"))),
      m_cameras(CamerasOnAPty()),
      m_window(m_cameras.Bus(), m_cameras.Line().Description()) {}

void Demo::Configure(Settings& settings) const {
    settings.FlagCom = 1;
    settings.FlagLan = 0;
    settings.BaudRate = 9600;
    settings.ComDevice = m_cameras.Line().DevicePath();
    settings.Left = kKeypadAt.x();
    settings.Top = kKeypadAt.y();
}

void Demo::ShowCameras() {
    m_window.move(kCamerasLeft, kKeypadAt.y());
    m_window.resize(560, 460);
    m_window.show();
}
