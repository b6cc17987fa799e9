#include "links/router.h"

#include "codec/codec_table.h"
#include "protocol/frame_description.h"

Router::Router(const Settings& settings, RoutingState& routing, Link& serial, Link& network,
               const WireTap& tap)
    : m_settings(settings), m_routing(routing), m_serial(serial), m_network(network), m_tap(tap) {}

Route Router::RouteFor(int camera) const {
    return m_routing.cameras.RouteFor(camera);
}

void Router::DispatchFrame(const CommandFrame& frame) {
    const Route route = RouteFor(frame[1]);
    SendFrameOn(route, Encode(frame, route.format));
}

void Router::RelayFrame(const WireFrame& frame) {
    SendFrameOn(RouteFor(CameraOf(frame, m_settings.PelcoPAddressBase)), frame);
}

bool Router::SendFrameOn(const Route& route, const WireFrame& frame) {
    if (!HasRoute(route)) {
        return SendOne(route, frame);  // which tells why it is not sent
    }
    return SendOne(route, NumberedFor(route, frame));
}

WireFrame Router::NumberedFor(const Route& route, const WireFrame& frame) {
    const Codec& codec = CodecFor(route.format.protocol);
    const std::optional<WireFrame> start = codec.SessionStart();
    if (!start) {
        return frame;
    }
    const auto [sequence, first] = m_sequences.try_emplace({route.endpoint, route.port}, 0);
    if (first) {
        SendOne(route, *start);
    }
    return codec.Numbered(frame, ++sequence->second).value_or(frame);
}

bool Router::SendOne(const Route& route, const WireFrame& frame) {
    WireEvent sent;
    sent.direction = WireDirection::Sent;
    sent.frame = frame;
    sent.time = std::chrono::system_clock::now();
    if (!HasRoute(route)) {
        sent.direction = WireDirection::Note;
        sent.link = QStringLiteral("udp");
        sent.note = QStringLiteral("no endpoint for camera %1, not sent: %2")
                        .arg(CameraOf(frame, route.format.pelco_p_address_base))
                        .arg(FrameToHex(frame));
        m_tap.Report(sent);
        return false;
    }
    if (route.link == LinkKind::Network) {
        m_routing.current_destination = route.endpoint;
        m_routing.current_port = route.port;
    }
    Link& link = route.link == LinkKind::Serial ? m_serial : m_network;
    sent.delivered = link.Send(frame);
    sent.link = link.Name();
    m_tap.Report(sent);
    return sent.delivered;
}

void Router::BuildAddressTable() {
    m_routing.cameras = CameraTable(m_settings);
    m_sequences.clear();
}

void Router::PointAt(std::uint8_t device_address) {
    const Route route = RouteFor(device_address);
    if (route.link == LinkKind::Network) {
        m_routing.current_destination = route.endpoint;
        m_routing.current_port = route.port;
    }
}
