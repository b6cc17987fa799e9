/*
 * Works out the route to a camera from the settings, and the camera from a route. A camera with a
 * row takes its route from that row alone; the others share the settings' format and go by the
 * serial line or the endpoint table. CameraAt rebuilds row routes with the same code as RouteFor.
 */
#include "links/camera_table.h"

#include "codec/codec_table.h"

CameraTable::CameraTable(const Settings& settings)
    : m_serial_only(SerialIsTheOnlyLink(settings)),
      m_format(FormatOf(settings)),
      m_endpoints(BuildAddressTable(settings)),
      m_rows(settings.CameraRows) {}

Route CameraTable::RouteOfRow(int camera, const CameraRow& row) const {
    Route route;
    route.format = {row.protocol, m_format.pelco_p_address_base};
    // Zero in the row means no address was given, so the codec derives one from the camera number.
    route.wire_address =
        row.wire_address != 0
            ? row.wire_address
            : CodecFor(row.protocol).WireAddress(camera, m_format.pelco_p_address_base);
    if (row.way == CameraRow::Way::Serial) {
        route.link = LinkKind::Serial;
        return route;
    }
    route.link = row.way == CameraRow::Way::Tcp ? LinkKind::Tcp : LinkKind::Network;
    route.endpoint = SwapAddressBytes(row.host);
    route.port = row.port;
    return route;
}

int CameraTable::CameraAt(const Route& route) const {
    // Where two rows give the same route, the lower camera number wins, as the map runs in
    // ascending order.
    for (const auto& [camera, row] : m_rows) {
        if (RouteOfRow(camera, row) == route) {
            return camera;
        }
    }
    return CodecFor(route.format.protocol)
        .CameraNumber(route.wire_address, route.format.pelco_p_address_base);
}

Route CameraTable::RouteFor(int camera) const {
    if (const auto row = m_rows.find(camera); row != m_rows.end()) {
        return RouteOfRow(camera, row->second);
    }
    Route route;
    route.format = m_format;
    route.wire_address =
        CodecFor(m_format.protocol).WireAddress(camera, m_format.pelco_p_address_base);
    if (m_serial_only) {
        route.link = LinkKind::Serial;
        return route;
    }
    route.link = LinkKind::Network;
    // Camera 65 or -1 would index outside the table's 65 entries.
    route.endpoint = camera >= 0 && camera <= kHighestDeviceAddress
                         ? m_endpoints[static_cast<std::size_t>(camera)]
                         : kNoEndpoint;
    return route;
}
