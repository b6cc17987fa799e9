#include "virtual_cameras.h"

namespace {

std::unique_ptr<CameraLine> OpenLine(const CameraOptions& options, CameraBus& bus) {
    switch (options.line) {
        case CameraOptions::Line::Pty:
            return CameraLine::OpenPty(options.path, bus);
        case CameraOptions::Line::Serial:
            return CameraLine::OpenSerial(options.path, options.baud_rate, bus);
        case CameraOptions::Line::Udp:
            break;
    }
    return CameraLine::ListenUdp(options.udp_address, options.udp_port, bus);
}

}  // namespace

VirtualCameras::VirtualCameras(const CameraOptions& options)
    : m_bus(
          AddressesInList(options.addresses),
          [this] {
              return m_clock.isValid() ? static_cast<double>(m_clock.nsecsElapsed()) / 1e9 : 0.0;
          },
          options.protocol),
      m_line(OpenLine(options, m_bus)) {
    m_clock.start();
}
