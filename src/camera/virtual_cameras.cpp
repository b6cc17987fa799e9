/*
 * Ties together the bus of simulated cameras and the line it is heard on, opening that line from
 * the options and then applying muting and misbehaviour.
 */
#include "virtual_cameras.h"

#include <utility>

namespace {

std::unique_ptr<CameraLine> OpenLine(const CameraOptions& options, CameraBus& bus) {
    switch (options.line) {
        case CameraOptions::Line::Pty:
            return CameraLine::OpenPty(options.path, bus);
        case CameraOptions::Line::Serial:
            return CameraLine::OpenSerial(options.path, options.baud_rate, bus);
        case CameraOptions::Line::Tcp:
            return CameraLine::ListenTcp(options.tcp_address, options.tcp_port, bus);
        case CameraOptions::Line::Udp:
            // Leaves the switch for the return below, so UDP is also what an unlisted value gets.
            break;
    }
    return CameraLine::ListenUdp(options.udp_address, options.udp_port, bus);
}

}  // namespace

// The line holds on to the bus it is given, so m_bus has to stay declared ahead of m_line.
VirtualCameras::VirtualCameras(const CameraOptions& options, CameraClock now)
    : m_bus(AddressesInList(options.addresses), std::move(now), options.protocol),
      m_line(OpenLine(options, m_bus)) {
    m_bus.SetMute(options.mute || options.misbehaviour.silent);
    m_bus.SetMisbehaviour(options.misbehaviour);
    m_line->SetMisbehaviour(options.misbehaviour);
}
