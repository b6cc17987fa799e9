#include "wire/wire_event.h"

QString SerialLinkName(const QString& device) {
    return QStringLiteral("serial ") + device;
}

QString UdpLinkName(const QString& host, quint16 port) {
    return QStringLiteral("udp %1:%2").arg(host).arg(port);
}
