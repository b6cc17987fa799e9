#include "links/router.h"

#include "protocol/frame_format.h"

Router::Router(const Settings& settings, RoutingState& routing, SerialFrameWriter& serial,
               NetworkFrameSender& network)
    : m_settings(settings), m_routing(routing), m_serial(serial), m_network(network) {}

void Router::DispatchFrame(const CommandFrame& frame) {
    Send(Encode(frame, FormatOf(m_settings)), frame[1]);
}

void Router::RelayFrame(const WireFrame& frame) {
    Send(frame, CameraOf(frame, m_settings.PelcoPAddressBase));
}

void Router::Send(const WireFrame& frame, int camera) {
    if (SerialIsTheOnlyLink(m_settings)) {
        m_serial.WriteSerialFrame(frame);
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
    m_network.SendNetworkFrame(frame);
}

void Router::BuildAddressTable() {
    m_routing.endpoint_table = ::BuildAddressTable(m_settings);
}

void Router::PointAt(std::uint8_t device_address) {
    if (device_address <= kHighestDeviceAddress) {
        m_routing.current_destination = m_routing.endpoint_table[device_address];
    }
}
