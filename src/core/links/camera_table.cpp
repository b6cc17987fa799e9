#include "links/camera_table.h"

#include "codec/codec_table.h"

CameraTable::CameraTable(const Settings& settings)
    : m_serial_only(SerialIsTheOnlyLink(settings)),
      m_format(FormatOf(settings)),
      m_endpoints(BuildAddressTable(settings)) {}

Route CameraTable::RouteFor(int camera) const {
    Route route;
    route.format = m_format;
    route.wire_address =
        CodecFor(m_format.protocol).WireAddress(camera, m_format.pelco_p_address_base);
    if (m_serial_only) {
        route.link = LinkKind::Serial;
        return route;
    }
    route.link = LinkKind::Network;
    route.endpoint = camera >= 0 && camera <= kHighestDeviceAddress
                         ? m_endpoints[static_cast<std::size_t>(camera)]
                         : kNoEndpoint;
    return route;
}
