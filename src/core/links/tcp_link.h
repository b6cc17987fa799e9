#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QObject>
#include <QTcpSocket>

#include "links/link.h"
#include "links/routing_state.h"
#include "protocol/frame_assembly.h"

// The stream link: raw VISCA over TCP, one connection per destination (host, port), made on the
// first frame for it. Connecting never blocks the window: a frame offered meanwhile waits in the
// destination's small queue and goes once the connection is up. A connection that fails or is
// refused is reported once per outage, the frames that waited on it are handed back as unsent,
// and frames offered while it stays down are not taken (the next one tries again). A connection
// the camera closes is made again by the next frame. What a camera sends back is cut into VISCA
// messages and handed to the answer sink.
class TcpLink final : public QObject, public Link {
    Q_OBJECT

public:
    // Frames that wait for a connection; more are not taken.
    static constexpr std::size_t kQueueLimit = 16;

    explicit TcpLink(const RoutingState& routing);
    ~TcpLink() override;

    // Sends the frame to the current destination (the routing's endpoint and port).
    bool Send(const WireFrame& frame) override;
    // "tcp 10.0.0.5:5678"
    QString Name() const override;
    // Answers go to the answer sink, not to the window: this buffer stays empty.
    AssemblyBuffer& Buffer() override { return m_buffer; }

    // One whole VISCA message a camera sent back, with where it came from.
    using AnswerSink =
        std::function<void(NetworkAddress from, quint16 port, std::span<const std::uint8_t>)>;
    void ReportAnswersTo(AnswerSink sink) { m_answer_sink = std::move(sink); }
    // Frames that waited for a connection that failed: they never reached the camera.
    using UnsentSink =
        std::function<void(NetworkAddress to, quint16 port, const std::vector<WireFrame>&)>;
    void ReportUnsentTo(UnsentSink sink) { m_unsent_sink = std::move(sink); }
    // A connection came up (what could not go meanwhile may go now), came up again after a
    // failure was told, or failed (told once per outage, with the error).
    enum class Connection : std::uint8_t { Made, MadeAgain, Lost };
    using ConnectionSink = std::function<void(NetworkAddress to, quint16 port, Connection)>;
    void ReportConnectionsTo(ConnectionSink sink) { m_connection_sink = std::move(sink); }

    // Whether the connection to the destination is up.
    bool IsConnected(NetworkAddress to, quint16 port) const;

private:
    using Key = std::pair<NetworkAddress, quint16>;
    struct Destination {
        std::unique_ptr<QTcpSocket> socket;
        std::vector<WireFrame> waiting;
        QByteArray heard;
        // The last connection failed and none came up since: told already, frames not taken.
        bool down = false;
    };

    Destination& DestinationFor(const Key& key);
    void Connect(const Key& key, Destination& destination);
    void Connected(const Key& key);
    void Failed(const Key& key);
    void ReadAnswers(const Key& key);
    bool Write(Destination& destination, const WireFrame& frame);

    const RoutingState& m_routing;
    std::map<Key, Destination> m_destinations;
    AssemblyBuffer m_buffer;
    AnswerSink m_answer_sink;
    UnsentSink m_unsent_sink;
    ConnectionSink m_connection_sink;
};
