#pragma once

#include <utility>

#include "links/http_link.h"
#include "links/network_link.h"
#include "links/plugged_transport.h"
#include "links/serial_link.h"
#include "links/tcp_link.h"

// One link for each row of the transport table, owned together: the owner reaches each by the
// kind a route names.
class Transports {
public:
    Transports(const Settings& settings, Pause& pause) : serial(settings, pause), udp(settings) {}

    Transport& For(TransportKind kind) {
        return const_cast<Transport&>(std::as_const(*this).For(kind));
    }
    const Transport& For(TransportKind kind) const {
        switch (kind) {
            case TransportKind::Serial:
                return serial;
            case TransportKind::Udp:
                break;
            case TransportKind::Tcp:
                return tcp;
            case TransportKind::Site:
                return site;
            case TransportKind::Http:
                return http;
            case TransportKind::Https:
                return https;
        }
        return udp;
    }

    SerialLink serial;
    NetworkLink udp;
    TcpLink tcp;
    // A keypad that is a desk of a site reaches the site's cameras through the site's broker,
    // by the link the program plugs in.
    PluggedTransport site{TransportKind::Site, QStringLiteral("not a desk of any site")};
    HttpLink http{TransportKind::Http};
    HttpLink https{TransportKind::Https};
};
