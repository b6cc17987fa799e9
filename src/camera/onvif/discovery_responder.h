#pragma once

#include <QObject>
#include <QString>
#include <QUdpSocket>

// The virtual camera's WS-Discovery side: it joins 239.255.255.250 on UDP 3702 on every
// interface that can multicast, and answers each Probe for network video transmitters with a
// ProbeMatches naming its device service, sent to the prober alone.
class DiscoveryResponder final : public QObject {
    Q_OBJECT

public:
    // port is the camera's HTTP port; address, when not every address, the one it listens on.
    DiscoveryResponder(const QHostAddress& address, quint16 port, QObject* parent = nullptr);

    // Empty when listening, else why not (the camera runs on without discovery).
    QString Start();
    const QString& Endpoint() const { return m_endpoint; }

private:
    void Read();

    QHostAddress m_address;
    quint16 m_port = 0;
    QString m_endpoint;
    QUdpSocket m_socket;
};
