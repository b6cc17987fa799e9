#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

#include <QHostAddress>
#include <QObject>

#include "http_request_reader.h"
#include "remote_client_id.h"
#include "remote_clock.h"
#include "web_socket_frames.h"

class QTcpSocket;
class RemoteConnection;

// What the server does with what a connection reads.
class ConnectionHandler {
public:
    // A whole HTTP request: the handler answers it with Reply or Upgrade, at once or later.
    virtual void HandleRequest(RemoteConnection& connection, IncomingRequest request) = 0;
    // A whole WebSocket message (text or binary).
    virtual void HandleMessage(RemoteConnection& connection, const WebSocketEvent& message) = 0;
    // The connection has begun to close (its last bytes go out, nothing more is read): what it
    // holds is let go now, not once the peer has finished closing.
    virtual void HandleClosing(RemoteConnection& connection) = 0;
    // The connection is gone; the handler deletes it later.
    virtual void HandleClosed(RemoteConnection& connection) = 0;

protected:
    ~ConnectionHandler() = default;
};

// One client connection: HTTP requests one at a time (kept alive, pipelined or not), then, once
// upgraded, WebSocket frames. It keeps the limits while it reads (remote_limits.h): a request
// too large is refused as soon as that is known, one that does not come whole in time is 408, a
// connection idle too long is closed, and a client whose replies and events pile up unread is
// dropped. While a reply is held back (a wrong token's), nothing more is read from it.
class RemoteConnection final : public QObject {
    Q_OBJECT

public:
    RemoteConnection(QTcpSocket* socket, RemoteClock& clock, ConnectionHandler& handler,
                     RemoteClientId id, QObject* parent = nullptr);
    ~RemoteConnection() override;

    // Starts reading (the bytes that came with the connection too).
    void Start();

    // The answer to the request handled now, JSON, sent after the delay; the connection closes
    // after it when asked or when the client did not ask to keep it.
    void Reply(int status, const QByteArray& body, bool close,
               std::chrono::milliseconds delay = std::chrono::milliseconds::zero(),
               const QByteArray& extra_headers = {});
    // Switches to the WebSocket protocol (101 with this accept key).
    void Upgrade(const QByteArray& accept);
    // A frame already made (TextFrame), for a WebSocket.
    void SendFrame(const QByteArray& frame);
    // A WebSocket's close with its code, then the connection's end.
    void CloseWebSocket(CloseCode code, const QString& reason);
    // Gone at once, nothing more sent.
    void Abort();

    RemoteClientId Id() const { return m_id; }
    bool IsWebSocket() const { return m_web_socket != nullptr; }
    bool IsClosing() const { return m_closing; }
    // Whether a request with the right token came on it.
    bool Authenticated() const { return m_authenticated; }
    void SetAuthenticated() { m_authenticated = true; }
    int WrongTokens() const { return m_wrong_tokens; }
    void CountWrongToken() { ++m_wrong_tokens; }
    // "127.0.0.1:50312".
    QString Peer() const;
    QHostAddress PeerAddress() const;
    // The peer's address as text ("127.0.0.1"), as clients are counted by.
    const QString& PeerName() const { return m_peer_name; }
    // The name its commands are counted under for the rate limit: its address for HTTP, the
    // connection itself for a WebSocket.
    const QString& RateName() const { return m_web_socket ? m_socket_name : m_http_name; }
    QHostAddress LocalAddress() const;
    quint16 LocalPort() const;
    // Whether the request being handled asked to keep the connection.
    bool KeepAlive() const { return m_keep_alive; }

private:
    void OnReadyRead();
    void ReadAvailable();
    // Whether no more is read now: a reply held back, the connection on its way out, or its
    // commands for this turn run.
    bool Paused() const;
    void Process();
    void ReadRequests();
    void ReadFrames();
    void Write(const QByteArray& bytes);
    void CloseAfterWriting();
    // When the connection must next be looked at: its request late, it idle too long, or its
    // close taking too long; nothing for an open WebSocket or a reply held back.
    std::optional<std::chrono::milliseconds> Deadline() const;
    void Arm();
    void OnDeadline();

    QTcpSocket* m_socket;
    RemoteClock& m_clock;
    ConnectionHandler& m_handler;
    RemoteClientId m_id;
    QString m_peer_name;
    QString m_http_name;
    QString m_socket_name;
    HttpRequestReader m_reader;
    std::unique_ptr<WebSocketReader> m_web_socket;
    std::unique_ptr<RemoteTimer> m_timer;
    std::optional<std::chrono::milliseconds> m_armed_at;
    // A reply held back, and its timer.
    std::unique_ptr<RemoteTimer> m_delay;
    bool m_held = false;
    // Commands run in this turn, and whether a turn is due for the rest.
    int m_turn = 0;
    bool m_more_later = false;
    bool m_keep_alive = true;
    bool m_closing = false;
    bool m_gone = false;
    bool m_authenticated = false;
    int m_wrong_tokens = 0;
    std::chrono::milliseconds m_last_request{0};
    std::optional<std::chrono::milliseconds> m_request_started;
    std::chrono::milliseconds m_closing_since{0};
};
