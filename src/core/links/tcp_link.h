#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QObject>
#include <QTcpSocket>

#include "links/transport.h"

// The stream link: raw VISCA over TCP, one connection per endpoint (host, port), made on the first
// message for it. Connecting never blocks the window: a message offered meanwhile waits in the
// endpoint's small queue and goes once the connection is up (told delivered then). A connection
// that fails or is refused is reported once per outage, the messages that waited on it are told
// failed, and messages offered while it stays down are refused (the next one tries again). A
// connection the camera closes is made again by the next message. What a camera sends back is
// cut into VISCA messages and handed to the heard sink.
class TcpLink final : public QObject, public Transport {
    Q_OBJECT

public:
    // Messages that wait for a connection; more are refused.
    static constexpr std::size_t kQueueLimit = 16;

    TcpLink() = default;
    ~TcpLink() override;

    SendResult Send(const OutgoingMessage& message) override;
    TransportKind Kind() const override { return TransportKind::Tcp; }
    // "tcp 10.0.0.5:5678"
    QString NameFor(const Endpoint& endpoint) const override;

    // A connection came up (what could not go meanwhile may go now), came up again after a
    // failure was told, or failed (told once per outage, with the error).
    enum class Connection : std::uint8_t { Made, MadeAgain, Lost };
    using ConnectionSink = std::function<void(const Endpoint& to, Connection)>;
    void ReportConnectionsTo(ConnectionSink sink) { m_connection_sink = std::move(sink); }

    // Whether the connection to the endpoint is up.
    bool IsConnected(const Endpoint& to) const;

private:
    struct Destination {
        std::unique_ptr<QTcpSocket> socket;
        std::vector<OutgoingMessage> waiting;
        QByteArray heard;
        // The last connection failed and none came up since: told already, messages refused.
        bool down = false;
    };

    Destination& DestinationFor(const Endpoint& key);
    void Connect(const Endpoint& key, Destination& destination);
    void Connected(const Endpoint& key);
    void Failed(const Endpoint& key);
    void ReadAnswers(const Endpoint& key);
    bool Write(Destination& destination, const WireFrame& frame);

    std::map<Endpoint, Destination> m_destinations;
    ConnectionSink m_connection_sink;
};
