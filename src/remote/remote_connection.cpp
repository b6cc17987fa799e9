#include "remote_connection.h"

#include <QTcpSocket>

#include "remote_limits.h"

namespace {

QByteArray ReasonPhrase(int status) {
    switch (status) {
        case 101:
            return "Switching Protocols";
        case 200:
            return "OK";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 408:
            return "Request Timeout";
        case 413:
            return "Content Too Large";
        case 421:
            return "Misdirected Request";
        case 422:
            return "Unprocessable Content";
        case 426:
            return "Upgrade Required";
        case 429:
            return "Too Many Requests";
        case 431:
            return "Request Header Fields Too Large";
        case 501:
            return "Not Implemented";
        case 503:
            return "Service Unavailable";
        case 505:
            return "HTTP Version Not Supported";
        default:
            return "Error";
    }
}

QByteArray ErrorBody(const QString& message) {
    QByteArray escaped = message.toUtf8();
    escaped.replace('\\', "\\\\").replace('"', "\\\"");
    return "{\"error\":\"" + escaped + "\"}";
}

}  // namespace

RemoteConnection::RemoteConnection(QTcpSocket* socket, RemoteClock& clock,
                                   ConnectionHandler& handler, RemoteClientId id, QObject* parent)
    : QObject(parent),
      m_socket(socket),
      m_clock(clock),
      m_handler(handler),
      m_id(id),
      m_peer_name(socket->peerAddress().toString()),
      m_http_name(QStringLiteral("http ") + m_peer_name),
      m_socket_name(QStringLiteral("ws %1").arg(id)),
      m_timer(clock.NewTimer()),
      m_last_request(clock.Now()) {
    m_socket->setParent(this);
    // Only this much is taken off the kernel's queue until it is read here: a client sending
    // faster than it is read is slowed by TCP itself, not buffered.
    m_socket->setReadBufferSize(kSocketReadBuffer);
    // A reply often follows an event on the same connection: with Nagle's algorithm it would wait
    // for the client's delayed acknowledgement of the event, tens of milliseconds.
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connect(m_socket, &QTcpSocket::readyRead, this, &RemoteConnection::OnReadyRead);
    connect(m_socket, &QTcpSocket::disconnected, this, [this] {
        if (!m_gone) {
            m_gone = true;
            m_timer->Cancel();
            if (m_delay) {
                m_delay->Cancel();
            }
            m_handler.HandleClosed(*this);
        }
    });
}

RemoteConnection::~RemoteConnection() {
    // The socket goes with this object and must not call back into it on its way.
    QObject::disconnect(m_socket, nullptr, this, nullptr);
}

void RemoteConnection::Start() {
    Arm();
    OnReadyRead();
}

QString RemoteConnection::Peer() const {
    return QStringLiteral("%1:%2")
        .arg(m_socket->peerAddress().toString())
        .arg(m_socket->peerPort());
}

QHostAddress RemoteConnection::PeerAddress() const {
    return m_socket->peerAddress();
}

QHostAddress RemoteConnection::LocalAddress() const {
    return m_socket->localAddress();
}

quint16 RemoteConnection::LocalPort() const {
    return m_socket->localPort();
}

void RemoteConnection::OnReadyRead() {
    if (m_gone) {
        return;
    }
    if (m_closing) {
        // Nothing more is heard from a connection on its way out.
        m_socket->skip(m_socket->bytesAvailable());
        return;
    }
    ReadAvailable();
}

void RemoteConnection::ReadAvailable() {
    m_turn = 0;
    Process();
    while (!Paused() && m_socket->bytesAvailable() > 0) {
        const QByteArray bytes = m_socket->read(kSocketReadBuffer);
        if (m_web_socket) {
            m_web_socket->Append(bytes);
        } else {
            m_reader.Append(bytes);
        }
        Process();
    }
    // A client that sent many commands at once has the rest run at its next turn, after every
    // other connection's: one busy client does not hold the others' (the operator's stop) back.
    if (m_turn >= kCommandsPerTurn && !m_gone && !m_closing && !m_more_later) {
        m_more_later = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_more_later = false;
                if (!m_gone && !m_closing) {
                    ReadAvailable();
                }
            },
            Qt::QueuedConnection);
    }
}

bool RemoteConnection::Paused() const {
    return m_held || m_closing || m_gone || m_turn >= kCommandsPerTurn;
}

void RemoteConnection::Process() {
    if (m_web_socket) {
        ReadFrames();
    } else {
        ReadRequests();
    }
}

void RemoteConnection::ReadRequests() {
    while (!Paused() && !m_web_socket) {
        const HttpRequestReader::State state = m_reader.Next();
        if (state == HttpRequestReader::State::Failed) {
            m_keep_alive = false;
            Reply(m_reader.FailureStatus(), ErrorBody(m_reader.FailureReason()), true);
            return;
        }
        if (state == HttpRequestReader::State::NeedMore) {
            if (m_reader.Started() && !m_request_started) {
                m_request_started = m_clock.Now();
                Arm();
            }
            return;
        }
        IncomingRequest request = m_reader.Take();
        ++m_turn;
        m_request_started.reset();
        m_last_request = m_clock.Now();
        m_keep_alive = request.keep_alive;
        m_handler.HandleRequest(*this, std::move(request));
    }
}

void RemoteConnection::ReadFrames() {
    while (!Paused()) {
        std::optional<WebSocketEvent> event = m_web_socket->Next();
        if (!event) {
            break;
        }
        switch (event->kind) {
            case WebSocketEvent::Kind::Text:
                ++m_turn;
                if (!IsUtf8(event->payload)) {
                    CloseWebSocket(CloseCode::InvalidData,
                                   QStringLiteral("text that is not UTF-8"));
                    return;
                }
                m_handler.HandleMessage(*this, *event);
                break;
            case WebSocketEvent::Kind::Binary:
                ++m_turn;
                m_handler.HandleMessage(*this, *event);
                break;
            case WebSocketEvent::Kind::Ping:
                Write(PongFrame(event->payload));
                break;
            case WebSocketEvent::Kind::Pong:
                break;
            case WebSocketEvent::Kind::Close:
                // Its code echoed, as the protocol asks, then the end.
                CloseWebSocket(CloseCode::Normal, QString());
                return;
        }
    }
    if (const std::optional<CloseCode> failure = m_web_socket->Failure()) {
        CloseWebSocket(*failure, m_web_socket->FailureReason());
    }
}

void RemoteConnection::Reply(int status, const QByteArray& body, bool close,
                             std::chrono::milliseconds delay, const QByteArray& extra_headers) {
    if (m_gone || m_closing) {
        return;
    }
    const bool closing = close || !m_keep_alive;
    QByteArray reply =
        "HTTP/1.1 " + QByteArray::number(status) + ' ' + ReasonPhrase(status) +
        "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) +
        "\r\n" + extra_headers + (closing ? "Connection: close\r\n\r\n" : "\r\n") + body;
    if (delay.count() <= 0) {
        Write(reply);
        if (closing) {
            CloseAfterWriting();
        }
        return;
    }
    m_held = true;
    if (!m_delay) {
        m_delay = m_clock.NewTimer();
    }
    m_delay->Start(delay, [this, closing, reply = std::move(reply)] {
        m_held = false;
        m_last_request = m_clock.Now();
        Write(reply);
        if (closing) {
            CloseAfterWriting();
        } else {
            // The requests that came meanwhile.
            Arm();
            ReadAvailable();
        }
    });
}

void RemoteConnection::Upgrade(const QByteArray& accept) {
    Write(
        "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
        "Sec-WebSocket-Accept: " +
        accept + "\r\n\r\n");
    m_web_socket = std::make_unique<WebSocketReader>(kMaxWebSocketMessage);
    m_timer->Cancel();
    m_armed_at.reset();
    // Frames the client sent right behind its handshake.
    m_web_socket->Append(m_reader.TakeRest());
    ReadFrames();
}

void RemoteConnection::SendFrame(const QByteArray& frame) {
    if (!m_gone && !m_closing) {
        Write(frame);
    }
}

void RemoteConnection::CloseWebSocket(CloseCode code, const QString& reason) {
    if (m_gone || m_closing) {
        return;
    }
    Write(CloseFrame(code, reason));
    CloseAfterWriting();
}

void RemoteConnection::Abort() {
    if (!m_gone) {
        m_closing = true;
        m_socket->abort();
    }
}

void RemoteConnection::Write(const QByteArray& bytes) {
    if (m_gone) {
        return;
    }
    m_socket->write(bytes);
    // Qt holds what is written until the event loop's next turn: what the kernel can take is
    // handed to it first, so that only what a client leaves unread counts.
    if (m_socket->bytesToWrite() > kMaxQueuedOutput && !m_socket->flush()) {
        Abort();
        return;
    }
    if (m_socket->bytesToWrite() > kMaxQueuedOutput) {
        // A client that does not read what it is sent is not kept on.
        Abort();
    }
}

void RemoteConnection::CloseAfterWriting() {
    if (m_gone || m_closing) {
        return;
    }
    m_closing = true;
    m_closing_since = m_clock.Now();
    m_handler.HandleClosing(*this);
    Arm();
    m_socket->disconnectFromHost();
}

std::optional<std::chrono::milliseconds> RemoteConnection::Deadline() const {
    if (m_closing) {
        return m_closing_since + kRequestDeadline;
    }
    if (m_web_socket || m_held) {
        return std::nullopt;
    }
    if (m_request_started) {
        return *m_request_started + kRequestDeadline;
    }
    return m_last_request + (m_authenticated ? kClientIdle : kStrangerIdle);
}

void RemoteConnection::Arm() {
    const std::optional<std::chrono::milliseconds> deadline = Deadline();
    if (!deadline || m_gone) {
        return;
    }
    // A timer set for an earlier time looks again then: a connection's deadline moves at each
    // request, and the timer is not set again for each.
    if (m_timer->Pending() && m_armed_at && *m_armed_at <= *deadline) {
        return;
    }
    m_armed_at = deadline;
    m_timer->Start(std::max(*deadline - m_clock.Now(), std::chrono::milliseconds::zero()),
                   [this] { OnDeadline(); });
}

void RemoteConnection::OnDeadline() {
    m_armed_at.reset();
    const std::optional<std::chrono::milliseconds> deadline = Deadline();
    if (!deadline) {
        return;
    }
    if (m_clock.Now() < *deadline) {
        Arm();
        return;
    }
    if (m_closing) {
        Abort();
    } else if (m_request_started) {
        m_keep_alive = false;
        m_request_started.reset();
        Reply(408,
              ErrorBody(QStringLiteral("the request did not come whole within %1 ms")
                            .arg(kRequestDeadline.count())),
              true);
    } else {
        CloseAfterWriting();
    }
}
