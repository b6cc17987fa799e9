#pragma once

#include <map>
#include <vector>

#include "links/address_list.h"
#include "links/route.h"
#include "settings/settings.h"

// Every camera's route: the transport, the endpoint on the network, the protocol and the camera's
// address on that wire. Routing, the motion ledger and the relay read it; it changes only when
// settings are put to use. From today's settings: the serial link for every camera when it is
// the only link enabled; otherwise the network, each camera at the endpoint whose device list
// names it last, and no route for a camera that no list names. A camera with a row of its own
// ("Cameras" group) takes the transport, the protocol and the address its row gives.
class CameraTable {
public:
    CameraTable() = default;
    explicit CameraTable(const Settings& settings);

    Route RouteFor(int camera) const;
    // The camera a route leads to: the camera of the row with that route, or else the camera
    // whose wire address it names.
    int CameraAt(const Route& route) const;
    // The endpoint of every device address, as the lists give them.
    const EndpointTable& Endpoints() const { return m_endpoints; }
    // Every camera that has a route now: the rows' and those the links reach (1 to 64 on the
    // serial line, those a device list names on the network).
    std::vector<int> CamerasWithRoutes() const;
    // The camera's label, from its row; empty without one.
    QString NameOf(int camera) const;

    bool operator==(const CameraTable&) const = default;

private:
    Route RouteOfRow(int camera, const CameraRow& row) const;
    Route RouteOfLinks(int camera) const;

    bool m_serial_only = true;
    FrameFormat m_format;
    std::uint16_t m_port = 0;
    EndpointTable m_endpoints{};
    std::map<int, CameraRow> m_rows;
    // Every route worked out once, as the settings are put to use: a route is asked for on
    // every command, and its endpoint's text costs more than the rest of the press.
    std::map<int, Route> m_row_routes;
    std::vector<Route> m_link_routes;
};
