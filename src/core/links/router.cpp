/*
 * Finds the route for each frame, numbers the frame where its protocol asks for it and writes it
 * through SendOne, which reports to the wire tap. Once PaceWith has given a timer, frames to
 * cameras that answer go through the pacing, which calls back into NumberedFor and SendOne when a
 * frame's turn comes. Bytes that come back are matched to a route by the pacing or the last query,
 * then read for replies and positions.
 */
#include "links/router.h"

#include <QHostAddress>

#include "codec/codec_table.h"
#include "protocol/frame_description.h"

Router::Router(const Settings& settings, RoutingState& routing, Link& serial, Link& network,
               Link& stream, const WireTap& tap)
    : m_settings(settings),
      m_routing(routing),
      m_serial(serial),
      m_network(network),
      m_stream(stream),
      m_tap(tap),
      m_pacing(
          {[this](const Route& route, const WireFrame& frame) -> std::optional<ReplyPacing::Sent> {
               // The numbered copy is handed back so that a repeat carries the same number. The
               // number is used up even when the link refuses the frame.
               const ReplyPacing::Sent numbered = NumberedFor(route, frame);
               if (!SendOne(route, numbered.frame)) {
                   return std::nullopt;
               }
               return numbered;
           },
           [this](const Route& route, const WireFrame& frame) { return SendOne(route, frame); },
           [this](std::chrono::milliseconds after, std::function<void()> work) {
               if (m_after) {
                   m_after(after, std::move(work));
               }
           },
           [this](const Route& route) {
               // With the entry gone, NumberedFor treats the destination as new: it sends the
               // session start again and numbers the next frame 1.
               m_sequences.erase({route.endpoint, route.port});
           },
           [this](const Route& route, bool answering) {
               if (m_answering) {
                   m_answering(route, answering);
               }
           }}) {}

void Router::PaceWith(std::function<void(std::chrono::milliseconds, std::function<void()>)> after,
                      std::function<void(const Route&, bool)> answering) {
    m_after = std::move(after);
    m_answering = std::move(answering);
}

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

bool Router::SendFrameOn(const Route& route, const WireFrame& frame, CommandMotion motion) {
    if (!HasRoute(route)) {
        return SendOne(route, frame);  // which tells why it is not sent
    }
    // Without a timer an unanswered frame would never time out and would hold up its queue, so
    // nothing is offered to the pacing until PaceWith has supplied one.
    if (m_after && CodecFor(route.format.protocol).Answers()) {
        const ReplyPacing::Kind kind = motion == CommandMotion::Stops   ? ReplyPacing::Kind::Stop
                                       : motion == CommandMotion::Moves ? ReplyPacing::Kind::Motion
                                                                        : ReplyPacing::Kind::Other;
        return m_pacing.Offer(route, frame, kind);
    }
    return SendOne(route, NumberedFor(route, frame).frame);
}

ReplyPacing::Sent Router::NumberedFor(const Route& route, const WireFrame& frame) {
    const Codec& codec = CodecFor(route.format.protocol);
    const std::optional<WireFrame> start = codec.SessionStart();
    if (!start) {
        return {frame, std::nullopt};
    }
    // The count is kept per address and port, so cameras behind one endpoint share it. Only a
    // fresh entry sends the session start, which goes ahead of the frame and past the pacing.
    const auto [sequence, first] = m_sequences.try_emplace({route.endpoint, route.port}, 0);
    if (first) {
        SendOne(route, *start);
    }
    // Raised before use: a new entry holds 0, so the first frame gets 1 and the next 2. After
    // 4294967295 the unsigned count wraps to 0.
    const std::uint32_t number = ++sequence->second;
    return {codec.Numbered(frame, number).value_or(frame), number};
}

void Router::HeardOnNetwork(NetworkAddress from, std::uint16_t port,
                            std::span<const std::uint8_t> bytes) {
    Heard(UdpLinkName(QHostAddress(ToHostOrder(from)).toString(), port), from, port, bytes);
}

void Router::HeardOnStream(NetworkAddress from, std::uint16_t port,
                           std::span<const std::uint8_t> bytes) {
    Heard(TcpLinkName(QHostAddress(ToHostOrder(from)).toString(), port), from, port, bytes);
}

void Router::Heard(const QString& link, NetworkAddress from, std::uint16_t port,
                   std::span<const std::uint8_t> bytes) {
    std::optional<Route> route = m_pacing.RouteAt(from, port);
    // A query skips the pacing, so its answer may come from an endpoint the pacing is not waiting
    // on; the last asked route covers that. Serial routes are ruled out because endpoint and port
    // mean nothing there.
    if (!route && m_asked && m_asked->link != LinkKind::Serial && m_asked->endpoint == from &&
        m_asked->port == port) {
        route = m_asked;
    }
    if (!route) {
        return;  // not a camera the keypad waits on or asked
    }
    const Codec& codec = CodecFor(route->format.protocol);
    // Bytes that do not make a WireFrame go unreported to the tap but are still searched for
    // replies and positions.
    if (const std::optional<WireFrame> frame = WireFrame::FromBytes(codec.Id(), bytes)) {
        WireEvent heard;
        heard.direction = WireDirection::Received;
        heard.frame = *frame;
        heard.time = std::chrono::system_clock::now();
        heard.link = link;
        m_tap.Report(heard);
    }
    for (const HeardReply& reply : codec.RepliesIn(bytes)) {
        m_pacing.Heard(*route, reply);
    }
    if (m_positions) {
        for (const HeardPosition& heard : codec.PositionsIn(bytes)) {
            m_positions(*route, heard);
        }
    }
}

void Router::HeardOnSerial(const WireFrame& frame) {
    // Endpoint, port and wire address stay 0: the route stands for the whole line, not for one
    // camera on it.
    Route line;
    line.link = LinkKind::Serial;
    for (const HeardReply& reply : CodecFor(frame.GetProtocol()).RepliesIn(frame.Bytes())) {
        m_pacing.Heard(line, reply);
    }
}

bool Router::SendQueryOn(const Route& route, const WireFrame& query) {
    m_asked = route;
    return SendOne(route, NumberedFor(route, query).frame);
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
    if (route.link != LinkKind::Serial) {
        // Set before Send, because the network and TCP links send to whatever endpoint the routing
        // state names at that moment.
        m_routing.current_destination = route.endpoint;
        m_routing.current_port = route.port;
    }
    Link& link = LinkOf(route);
    sent.delivered = link.Send(frame);
    sent.link = link.Name();
    m_tap.Report(sent);
    return sent.delivered;
}

Link& Router::LinkOf(const Route& route) {
    switch (route.link) {
        case LinkKind::Serial:
            return m_serial;
        case LinkKind::Network:
            break;
        case LinkKind::Tcp:
            return m_stream;
    }
    return m_network;
}

void Router::BuildAddressTable() {
    m_routing.cameras = CameraTable(m_settings);
    m_sequences.clear();
    m_pacing.Forget();
}

void Router::PointAt(std::uint8_t device_address) {
    const Route route = RouteFor(device_address);
    if (route.link == LinkKind::Network) {
        m_routing.current_destination = route.endpoint;
        m_routing.current_port = route.port;
    }
}
