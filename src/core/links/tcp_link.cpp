/*
 * Keeps one socket, a list of waiting messages and a receive buffer for each host and port, driven
 * by the socket's signals. Send writes at once on an open connection; otherwise it starts one if
 * needed and queues the message, which Connected later writes or Failed reports as lost. The down
 * flag ties these together: Failed sets it, Send refuses while it is set, and only Connected
 * clears it.
 */
#include "links/tcp_link.h"

#include <QHostAddress>

#include "codec/visca_framing.h"
#include "wire/wire_event.h"

TcpLink::~TcpLink() {
    // Nothing a closing socket says reaches an owner that may be going too. What was written
    // (the last stops among it) is handed to the system first, which sends it after the close.
    for (auto& [key, destination] : m_destinations) {
        destination.socket->disconnect(this);
        destination.socket->flush();
        destination.socket->disconnectFromHost();
    }
}

QString TcpLink::NameFor(const Endpoint& endpoint) const {
    return TcpLinkName(endpoint.host, endpoint.port);
}

bool TcpLink::IsConnected(const Endpoint& to) const {
    // A lookup with find adds no entry for an endpoint that was never used. The third member stays
    // at its default, as in the key Send builds, or the two would not match.
    const auto found = m_destinations.find({to.host, to.port, {}});
    return found != m_destinations.end() &&
           found->second.socket->state() == QAbstractSocket::ConnectedState;
}

TcpLink::Destination& TcpLink::DestinationFor(const Endpoint& key) {
    Destination& destination = m_destinations[key];
    if (destination.socket) {
        return destination;
    }
    // The socket is kept across reconnections and its signals are connected only here; connecting
    // them again would run each handler twice per event.
    destination.socket = std::make_unique<QTcpSocket>();
    QTcpSocket* const socket = destination.socket.get();
    connect(socket, &QTcpSocket::connected, this, [this, key] { Connected(key); });
    connect(socket, &QTcpSocket::errorOccurred, this, [this, key] { Failed(key); });
    connect(socket, &QTcpSocket::readyRead, this, [this, key] { ReadAnswers(key); });
    // Messages offered while a dropped connection was still closing wait for a new one.
    connect(socket, &QTcpSocket::disconnected, this, [this, key] {
        Destination& closed = m_destinations.at(key);
        if (!closed.down && !closed.waiting.empty()) {
            Connect(key, closed);
        }
    });
    return destination;
}

void TcpLink::Connect(const Endpoint& key, Destination& destination) {
    // Half a message left from the previous connection would otherwise be joined to the first
    // bytes of the new one.
    destination.heard.clear();
    destination.socket->connectToHost(key.host, key.port);
}

Transport::SendResult TcpLink::Send(const OutgoingMessage& message) {
    const WireFrame* const frame = message.Frame();
    if (frame == nullptr) {
        return {Taken::Refused, QStringLiteral("a stream carries frames only")};
    }
    const Endpoint key{message.route.endpoint.host, message.route.endpoint.port, {}};
    Destination& destination = DestinationFor(key);
    const QAbstractSocket::SocketState state = destination.socket->state();
    if (state == QAbstractSocket::ConnectedState) {
        if (Write(destination, *frame)) {
            return {Taken::Written, {}};
        }
        return {Taken::Refused, destination.socket->errorString()};
    }
    if (state == QAbstractSocket::UnconnectedState) {
        // The first message, or the first since the connection dropped or failed: connect again.
        // A failure may be known at once (down is then set) or come later from the loop.
        Connect(key, destination);
    }
    // After an outage the message that starts the new attempt is itself refused, while the attempt
    // goes on; once Connected clears down, later messages are written.
    if (destination.down) {
        return {Taken::Refused, destination.socket->errorString()};
    }
    if (destination.waiting.size() >= kQueueLimit) {
        return {Taken::Refused, QStringLiteral("too many messages wait for the connection")};
    }
    destination.waiting.push_back(message);
    return {Taken::Queued, {}};
}

// True means the socket accepted the whole frame into its buffer, not that the far end has it.
bool TcpLink::Write(Destination& destination, const WireFrame& frame) {
    const qint64 written = destination.socket->write(reinterpret_cast<const char*>(frame.data()),
                                                     qint64(frame.size()));
    if (written == qint64(frame.size())) {
        return true;
    }
    ReportErrorLater(this, {LinkError::Kind::SendFailed, destination.socket->errorString()});
    return false;
}

void TcpLink::Connected(const Endpoint& key) {
    Destination& destination = m_destinations.at(key);
    const bool after_failure = std::exchange(destination.down, false);
    // The list is moved out before the loop, so a delivery sink that sends again cannot change
    // what is being iterated. These messages are written before the connection sink hears of the
    // connection, and so precede what that sink sends.
    const std::vector<OutgoingMessage> waiting = std::exchange(destination.waiting, {});
    for (const OutgoingMessage& message : waiting) {
        if (Write(destination, *message.Frame())) {
            ReportDelivery(message, {});
        } else {
            ReportDelivery(message, {Delivery::Fate::Failed, destination.socket->errorString()});
        }
    }
    if (m_connection_sink) {
        m_connection_sink(key, after_failure ? Connection::MadeAgain : Connection::Made);
    }
}

void TcpLink::Failed(const Endpoint& key) {
    Destination& destination = m_destinations.at(key);
    QTcpSocket& socket = *destination.socket;
    destination.heard.clear();
    // Waiting messages and down are left alone here, so the disconnected handler can connect again
    // for those messages.
    if (socket.error() == QAbstractSocket::RemoteHostClosedError) {
        // The camera closed the connection: the next message makes it again.
        return;
    }
    const std::vector<OutgoingMessage> unsent = std::exchange(destination.waiting, {});
    // The earlier value of down decides what is reported: a first failure gives the error and
    // Lost, while a failed retry in the same outage only fails its messages.
    const bool told = destination.down;
    destination.down = true;
    // Told from the loop: this may run inside a message's send, when the system refuses at once.
    const QString reason = QStringLiteral("%1: %2").arg(NameFor(key), socket.errorString());
    QMetaObject::invokeMethod(
        this,
        [this, key, unsent, told, reason] {
            if (!told) {
                ReportError({LinkError::Kind::ConnectFailed, reason});
                if (m_connection_sink) {
                    m_connection_sink(key, Connection::Lost);
                }
            }
            for (const OutgoingMessage& message : unsent) {
                ReportDelivery(message, {Delivery::Fate::Failed, reason});
            }
        },
        Qt::QueuedConnection);
}

void TcpLink::ReadAnswers(const Endpoint& key) {
    Destination& destination = m_destinations.at(key);
    destination.heard.append(destination.socket->readAll());
    // One read may hold several messages or part of one: with 8 bytes buffered and a first message
    // of 6, those 6 are reported and 2 stay for the next search. A result other than Partial must
    // have a size above zero, or the loop would not end.
    for (;;) {
        const std::span<const std::uint8_t> bytes(
            reinterpret_cast<const std::uint8_t*>(destination.heard.constData()),
            static_cast<std::size_t>(destination.heard.size()));
        const visca::MessageSearch search = visca::MessageAt(bytes);
        if (search.found == visca::MessageSearch::Found::Partial) {
            return;
        }
        if (search.found == visca::MessageSearch::Found::Message) {
            // The span points into heard, which the removal below changes, so a sink must copy the
            // bytes it wants to keep.
            ReportHeard(key, bytes.first(search.size));
        }
        destination.heard.remove(0, static_cast<qsizetype>(search.size));
    }
}
