#pragma once

#include <utility>

#include "links/network_link.h"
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
        }
        return udp;
    }

    SerialLink serial;
    NetworkLink udp;
    TcpLink tcp;
};
