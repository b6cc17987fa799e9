#include "links/router.h"

#include "protocol/frame_format.h"

Router::Router(const Settings& settings, RoutingState& routing, SerialFrameWriter& serial,
               NetworkFrameSender& network, const WireTap& tap)
    : m_settings(settings), m_routing(routing), m_serial(serial), m_network(network), m_tap(tap) {}

void Router::DispatchFrame(const CommandFrame& frame) {
    Send(Encode(frame, FormatOf(m_settings)), frame[1]);
}

void Router::RelayFrame(const WireFrame& frame) {
    Send(frame, CameraOf(frame, m_settings.PelcoPAddressBase));
}

void Router::Send(const WireFrame& frame, int camera) {
    WireEvent sent;
    sent.direction = WireDirection::Sent;
    sent.frame = frame;
    if (SerialIsTheOnlyLink(m_settings)) {
        sent.time = std::chrono::system_clock::now();
        sent.delivered = m_serial.WriteSerialFrame(frame);
        sent.link = m_serial.LinkName();
        m_tap.Report(sent);
        return;
    }
    // Relayed frames can carry any address byte; one above 64 goes where the link points now.
    if (camera >= 0 && camera <= kHighestDeviceAddress) {
        const NetworkAddress endpoint = m_routing.endpoint_table[static_cast<std::size_t>(camera)];
        if (endpoint != m_routing.current_destination) {
            m_routing.current_destination = endpoint;
            m_network.RestartNetwork();
        }
    }
    sent.time = std::chrono::system_clock::now();
    sent.delivered = m_network.SendNetworkFrame(frame);
    sent.link = m_network.DestinationName();
    m_tap.Report(sent);
}

void Router::BuildAddressTable() {
    m_routing.endpoint_table = ::BuildAddressTable(m_settings);
}

void Router::PointAt(std::uint8_t device_address) {
    if (device_address <= kHighestDeviceAddress) {
        m_routing.current_destination = m_routing.endpoint_table[device_address];
    }
}
