#pragma once

#include <cstdint>
#include <map>
#include <utility>

#include "command/camera_command.h"
#include "links/link.h"
#include "links/reply_pacing.h"
#include "links/route.h"
#include "links/routing_state.h"
#include "protocol/frame_dispatcher.h"
#include "settings/settings.h"
#include "wire/wire_event.h"

// Picks the route for every frame. The serial link alone is used only when it is enabled and the
// network is not; otherwise the network link carries the frame to the endpoint of the frame's
// camera, or the stream link (TCP) for a camera whose row says so (the send socket is only pointed
// elsewhere: it needs no restart to reach another address). Commands go out in the protocol the
// settings name; relayed frames go as they came. Every frame is reported to the wire tap with the
// link that carried it and whether the link took it. Frames of a protocol that numbers them (VISCA
// over IP) are numbered per destination as they go out, the first after the numbering's reset;
// settings put to use start every destination afresh.
class Router final : public FrameDispatcher, public FrameRelay {
public:
    Router(const Settings& settings, RoutingState& routing, Link& serial, Link& network,
           Link& stream, const WireTap& tap);

    void DispatchFrame(const CommandFrame& frame) override;
    void RelayFrame(const WireFrame& frame) override;

    // The route a command for the camera (a device address) takes now. On the network a camera
    // that no device list names has none (its endpoint is kNoEndpoint).
    Route RouteFor(int camera) const;
    static bool HasRoute(const Route& route) {
        return route.link == LinkKind::Serial || route.endpoint != kNoEndpoint;
    }

    // Rebuilds the camera table from the settings and forgets the numbering; the destination stays
    // as it is.
    void BuildAddressTable();
    // Points the network link at the endpoint of a device address (0..64).
    void PointAt(std::uint8_t device_address);

    // Sends a frame already in the route's protocol; true when the link took it. To a camera that
    // answers every message on the network or a stream, the frame waits its turn (reply_pacing.h);
    // what it does to the camera's motion decides how.
    bool SendFrameOn(const Route& route, const WireFrame& frame,
                     CommandMotion motion = CommandMotion::Neither);

    // The pacing's timer (work to run later from the window's loop) and who is told of a camera
    // that stops or starts answering. Until given, nothing is paced.
    void PaceWith(std::function<void(std::chrono::milliseconds, std::function<void()>)> after,
                  std::function<void(const Route&, bool answering)> answering);
    // Sends a query that asks where the route's camera points: numbered where the protocol
    // numbers frames, past the pacing (a camera answers a query at once, whatever it does), and
    // answers from its endpoint are read from now on though its camera is not paced.
    bool SendQueryOn(const Route& route, const WireFrame& query);
    // Who is told what answers to such queries say, with the route they came back on.
    void ReportPositionsTo(std::function<void(const Route&, const HeardPosition&)> sink) {
        m_positions = std::move(sink);
    }
    // Whether a frame waits its turn on the route, or one is in flight to it (reply_pacing.h).
    bool Waits(const Route& route) const { return m_pacing.Waits(route); }
    // Whether the route's camera stopped answering and has not answered since.
    bool IsSilent(const Route& route) const { return m_pacing.IsSilent(route); }
    // A datagram a camera sent back to the keypad's send socket.
    void HeardOnNetwork(NetworkAddress from, std::uint16_t port,
                        std::span<const std::uint8_t> bytes);
    // A frame for every camera on the route's line, sent as it is and waiting for nothing (a
    // chain's set-up).
    bool SendToLine(const Route& route, const WireFrame& frame) { return SendOne(route, frame); }
    // An answer a camera on the serial line sent (a VISCA chain), as the line's reader framed it.
    void HeardOnSerial(const WireFrame& frame);
    // One message a camera sent back on its TCP connection.
    void HeardOnStream(NetworkAddress from, std::uint16_t port,
                       std::span<const std::uint8_t> bytes);

private:
    void Heard(const QString& link, NetworkAddress from, std::uint16_t port,
               std::span<const std::uint8_t> bytes);
    Link& LinkOf(const Route& route);
    ReplyPacing::Sent NumberedFor(const Route& route, const WireFrame& frame);
    bool SendOne(const Route& route, const WireFrame& frame);

    const Settings& m_settings;
    RoutingState& m_routing;
    Link& m_serial;
    Link& m_network;
    Link& m_stream;
    const WireTap& m_tap;
    // The last number sent to each destination (address, port) of a numbering protocol.
    std::map<std::pair<NetworkAddress, std::uint16_t>, std::uint32_t> m_sequences;
    std::function<void(std::chrono::milliseconds, std::function<void()>)> m_after;
    std::function<void(const Route&, bool)> m_answering;
    ReplyPacing m_pacing;
    std::function<void(const Route&, const HeardPosition&)> m_positions;
    // The route the last query went on.
    std::optional<Route> m_asked;
};
