#pragma once

#include <cstdint>

#include "links/link_interfaces.h"
#include "links/routing_state.h"
#include "protocol/frame_dispatcher.h"
#include "settings/settings.h"
#include "wire/wire_event.h"

// Picks the link for every frame. The serial link alone is used only when it is enabled and the
// network is not; otherwise the network link carries the frame, moved first to the endpoint of
// the frame's camera when that differs from where it sends now. Commands go out in the protocol
// the settings name; relayed frames go as they came. Every frame is reported to the wire tap
// with the link that carried it and whether the link took it.
class Router final : public FrameDispatcher, public FrameRelay {
public:
    Router(const Settings& settings, RoutingState& routing, SerialFrameWriter& serial,
           NetworkFrameSender& network, const WireTap& tap);

    void DispatchFrame(const CommandFrame& frame) override;
    void RelayFrame(const WireFrame& frame) override;

    // Rebuilds the endpoint table from the settings' lists; the destination stays as it is.
    void BuildAddressTable();
    // Points the network link at the endpoint of a device address (0..64) without restarting
    // it.
    void PointAt(std::uint8_t device_address);

private:
    void Send(const WireFrame& frame, int camera);

    const Settings& m_settings;
    RoutingState& m_routing;
    SerialFrameWriter& m_serial;
    NetworkFrameSender& m_network;
    const WireTap& m_tap;
};
