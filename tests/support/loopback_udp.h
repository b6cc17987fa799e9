#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QNetworkDatagram>
#include <QUdpSocket>

// A UDP port that was free on loopback a moment ago; 0 when none could be had.
inline quint16 FreeUdpPort() {
    QUdpSocket probe;
    return probe.bind(QHostAddress::LocalHost, 0) ? probe.localPort() : quint16{0};
}

// Keeps every datagram that reaches one loopback address and port, each one whole.
class UdpListener {
public:
    // Refuses anything but a loopback address, so that no test can end up listening for (and
    // so expecting) traffic that leaves the machine.
    bool Bind(const QString& address, quint16 port) {
        const QHostAddress host(address);
        return host.isLoopback() && m_socket.bind(host, port, QAbstractSocket::DontShareAddress);
    }
    const QList<QByteArray>& Received() {
        while (m_socket.hasPendingDatagrams()) {
            m_received << m_socket.receiveDatagram().data();
        }
        return m_received;
    }

private:
    QUdpSocket m_socket;
    QList<QByteArray> m_received;
};
