#include "onvif/discovery_probe.h"

#include <algorithm>

#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QVariant>

DiscoveryProbe::DiscoveryProbe(QObject* parent) : QObject(parent) {
    connect(&m_socket, &QUdpSocket::readyRead, this, &DiscoveryProbe::Read);
    m_repeat.setInterval(kRepeat);
    connect(&m_repeat, &QTimer::timeout, this, [this] {
        SendProbe();
        if (++m_sent >= kSends) {
            m_repeat.stop();
        }
    });
    m_end.setSingleShot(true);
    connect(&m_end, &QTimer::timeout, this, [this] {
        m_repeat.stop();
        emit Finished();
    });
}

bool DiscoveryProbe::Start(std::chrono::milliseconds listen_for) {
    m_problems.clear();
    if (!m_socket.bind(QHostAddress::AnyIPv4, 0)) {
        m_problems << QStringLiteral("cannot open a UDP socket: %1").arg(m_socket.errorString());
        return false;
    }
    // Probes stay on this network segment, as WS-Discovery asks.
    m_socket.setSocketOption(QAbstractSocket::MulticastTtlOption, QVariant(1));
    m_message_id = ws_discovery::NewMessageId();
    if (SendProbe() == 0) {
        if (m_problems.isEmpty()) {
            m_problems << QStringLiteral("no network interface is up that can multicast");
        }
        return false;
    }
    m_sent = 1;
    m_repeat.start();
    m_end.start(listen_for);
    return true;
}

int DiscoveryProbe::SendProbe() {
    const QByteArray probe = ws_discovery::Probe(m_message_id);
    const QHostAddress group(QString::fromLatin1(ws_discovery::kMulticastGroup));
    int taken = 0;
    for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
        const auto flags = interface.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) ||
            !flags.testFlag(QNetworkInterface::CanMulticast)) {
            continue;
        }
        m_socket.setMulticastInterface(interface);
        if (m_socket.writeDatagram(probe, group, ws_discovery::kPort) == probe.size()) {
            ++taken;
        } else if (m_sent == 0) {
            m_problems << QStringLiteral("%1: %2").arg(interface.name(), m_socket.errorString());
        }
    }
    return taken;
}

void DiscoveryProbe::Read() {
    while (m_socket.hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_socket.receiveDatagram();
        for (const ws_discovery::ProbeMatch& camera :
             ws_discovery::ProbeMatchesIn(datagram.data(), m_message_id)) {
            const bool known = std::any_of(m_cameras.begin(), m_cameras.end(), [&](const auto& c) {
                return c.endpoint == camera.endpoint && c.xaddrs == camera.xaddrs;
            });
            if (!known) {
                m_cameras.push_back(camera);
                emit Found(camera);
            }
        }
    }
}
