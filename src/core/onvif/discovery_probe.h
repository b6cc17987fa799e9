#pragma once

#include <chrono>
#include <vector>

#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QUdpSocket>

#include "onvif/ws_discovery.h"

// Looks for ONVIF cameras: a WS-Discovery Probe sent three times (multicast over UDP loses
// datagrams) on every interface that is up and can multicast, and each camera that answers
// listed once, by its endpoint.
class DiscoveryProbe final : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kRepeat{200};
    static constexpr int kSends = 3;

    explicit DiscoveryProbe(QObject* parent = nullptr);

    // Probes and listens for the time; Finished() follows. False when the socket could not be
    // opened or no interface took the probe, with why in Problems().
    bool Start(std::chrono::milliseconds listen_for);
    const std::vector<ws_discovery::ProbeMatch>& Cameras() const { return m_cameras; }
    // The interfaces that did not take a probe, and why.
    const QStringList& Problems() const { return m_problems; }

signals:
    void Found(const ws_discovery::ProbeMatch& camera);
    void Finished();

private:
    int SendProbe();
    void Read();

    QUdpSocket m_socket;
    QString m_message_id;
    QTimer m_repeat;
    QTimer m_end;
    int m_sent = 0;
    std::vector<ws_discovery::ProbeMatch> m_cameras;
    QStringList m_problems;
};
