#pragma once

#include <map>
#include <memory>

#include <QHostAddress>
#include <QObject>
#include <QTcpServer>
#include <QUdpSocket>

#include "settings/on_air_settings.h"
#include "tally/tsl5_stream.h"

class Station;
class QTcpSocket;

// The switcher's tally, heard on the port the "Tally" settings give, in the protocol they name
// (TSL 5.0 over UDP or TCP, TSL 3.1 over UDP), and told to the station. A packet that cannot be
// read changes no tally: the first since the last good one is noted on the wire and told to the
// operator, with why. A source that keeps more than a few TCP connections open loses the oldest.
class TallyListener final : public QObject {
    Q_OBJECT

public:
    static constexpr int kMostConnections = 8;

    explicit TallyListener(Station& station, QObject* parent = nullptr);
    ~TallyListener() override;

    // Listens as the settings say, on every address unless one is given; with the protocol off,
    // stops listening. False when the port cannot be had: the operator is told.
    bool Listen(const TallySettings& settings, const QHostAddress& address = QHostAddress::AnyIPv4);
    // The port listened on (the one the system gave for port 0); 0 when not listening.
    quint16 Port() const;
    // How many packets could not be read since the start.
    int Refused() const { return m_refused; }

private:
    void Close();
    void ReadDatagrams();
    void TakeConnection();
    void ReadStream(QTcpSocket* socket);
    void Took(const TslRead& read, const QString& from);

    Station& m_station;
    TallySettings::Protocol m_protocol = TallySettings::Protocol::Off;
    std::unique_ptr<QUdpSocket> m_udp;
    QTcpServer m_tcp;
    // Each connection's own framing, oldest first.
    std::map<QTcpSocket*, Tsl5Stream> m_streams;
    std::vector<QTcpSocket*> m_order;
    bool m_told_refusal = false;
    int m_refused = 0;
};
