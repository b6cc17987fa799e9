#include "onvif/discovery_responder.h"

#include <QNetworkDatagram>
#include <QNetworkInterface>

#include "onvif/ws_discovery.h"

namespace {

// The IPv4 address of the interface a datagram came in on, for the address the camera names.
QHostAddress InterfaceAddress(int index) {
    const QNetworkInterface interface = QNetworkInterface::interfaceFromIndex(index);
    for (const QNetworkAddressEntry& entry : interface.addressEntries()) {
        if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol) {
            return entry.ip();
        }
    }
    return QHostAddress(QHostAddress::LocalHost);
}

}  // namespace

DiscoveryResponder::DiscoveryResponder(const QHostAddress& address, quint16 port, QObject* parent)
    : QObject(parent), m_address(address), m_port(port), m_endpoint(ws_discovery::NewMessageId()) {
    connect(&m_socket, &QUdpSocket::readyRead, this, &DiscoveryResponder::Read);
}

QString DiscoveryResponder::Start() {
    // Several cameras on one machine share the port, as each listens to the group.
    if (!m_socket.bind(QHostAddress::AnyIPv4, ws_discovery::kPort,
                       QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint)) {
        return QStringLiteral("WS-Discovery: cannot listen on UDP %1: %2")
            .arg(ws_discovery::kPort)
            .arg(m_socket.errorString());
    }
    const QHostAddress group(QString::fromLatin1(ws_discovery::kMulticastGroup));
    int joined = 0;
    for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
        if (interface.flags().testFlag(QNetworkInterface::IsUp) &&
            interface.flags().testFlag(QNetworkInterface::CanMulticast) &&
            m_socket.joinMulticastGroup(group, interface)) {
            ++joined;
        }
    }
    if (joined == 0) {
        return QStringLiteral("WS-Discovery: no interface could join %1")
            .arg(QLatin1String(ws_discovery::kMulticastGroup));
    }
    return {};
}

void DiscoveryResponder::Read() {
    while (m_socket.hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_socket.receiveDatagram();
        const std::optional<QString> probe = ws_discovery::ProbeAsked(datagram.data());
        if (!probe) {
            continue;
        }
        const QHostAddress named =
            m_address == QHostAddress(QHostAddress::AnyIPv4)
                ? InterfaceAddress(static_cast<int>(datagram.interfaceIndex()))
                : m_address;
        ws_discovery::ProbeMatch camera;
        camera.endpoint = m_endpoint;
        camera.xaddrs.push_back(QUrl(
            QStringLiteral("http://%1:%2/onvif/device_service").arg(named.toString()).arg(m_port)));
        camera.scopes = QStringList{QStringLiteral("onvif://www.onvif.org/type/video_encoder"),
                                    QStringLiteral("onvif://www.onvif.org/type/ptz"),
                                    QStringLiteral("onvif://www.onvif.org/name/Talvero%20camera"),
                                    QStringLiteral("onvif://www.onvif.org/hardware/virtual-dome")};
        m_socket.writeDatagram(ws_discovery::ProbeMatches(*probe, camera), datagram.senderAddress(),
                               datagram.senderPort());
    }
}
