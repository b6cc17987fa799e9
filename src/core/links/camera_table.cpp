#include "links/camera_table.h"

#include "codec/codec_table.h"

CameraTable::CameraTable(const Settings& settings)
    : m_serial_only(SerialIsTheOnlyLink(settings)),
      m_format(FormatOf(settings)),
      m_port(static_cast<std::uint16_t>(settings.IPPort & 0xFFFF)),
      m_endpoints(BuildAddressTable(settings)),
      m_rows(settings.CameraRows) {
    for (const auto& [camera, row] : m_rows) {
        m_row_routes.emplace(camera, RouteOfRow(camera, row));
    }
    for (int camera = 0; camera <= kHighestDeviceAddress; ++camera) {
        m_link_routes.push_back(RouteOfLinks(camera));
    }
}

Route CameraTable::RouteOfRow(int camera, const CameraRow& row) const {
    Route route;
    route.format = {row.protocol, m_format.pelco_p_address_base, row.visca_preset_memory_of_1,
                    row.visca_tilt_top};
    const Codec& codec = CodecFor(row.protocol);
    route.wire_address = row.address != 0
                             ? codec.WireAddressOf(row.address, m_format.pelco_p_address_base)
                             : codec.WireAddress(camera, m_format.pelco_p_address_base);
    route.transport = row.transport;
    if (row.transport != TransportKind::Serial) {
        route.endpoint = row.endpoint;
    }
    return route;
}

int CameraTable::CameraAt(const Route& route) const {
    for (const auto& [camera, row_route] : m_row_routes) {
        if (row_route == route) {
            return camera;
        }
    }
    return CodecFor(route.format.protocol)
        .CameraNumber(route.wire_address, route.format.pelco_p_address_base);
}

Route CameraTable::RouteFor(int camera) const {
    if (const auto row = m_row_routes.find(camera); row != m_row_routes.end()) {
        return row->second;
    }
    if (camera >= 0 && static_cast<std::size_t>(camera) < m_link_routes.size()) {
        return m_link_routes[static_cast<std::size_t>(camera)];
    }
    return RouteOfLinks(camera);
}

Route CameraTable::RouteOfLinks(int camera) const {
    Route route;
    route.format = m_format;
    route.wire_address =
        CodecFor(m_format.protocol).WireAddress(camera, m_format.pelco_p_address_base);
    if (m_serial_only) {
        route.transport = TransportKind::Serial;
        return route;
    }
    route.transport = TransportKind::Udp;
    const NetworkAddress address = camera >= 0 && camera <= kHighestDeviceAddress
                                       ? m_endpoints[static_cast<std::size_t>(camera)]
                                       : kNoEndpoint;
    if (address != kNoEndpoint) {
        route.endpoint = {InetNtoa(address), m_port, {}};
    }
    return route;
}

std::vector<int> CameraTable::CamerasWithRoutes() const {
    std::vector<int> cameras;
    for (int camera = 1; camera <= kHighestDeviceAddress; ++camera) {
        if (!m_rows.contains(camera) && HasRoute(RouteFor(camera))) {
            cameras.push_back(camera);
        }
    }
    for (const auto& [camera, row] : m_rows) {
        cameras.push_back(camera);
    }
    return cameras;
}

QString CameraTable::NameOf(int camera) const {
    const auto row = m_rows.find(camera);
    return row != m_rows.end() ? row->second.name : QString();
}
