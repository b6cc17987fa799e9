#include "links/tcp_link.h"

#include <QHostAddress>

#include "codec/visca_framing.h"
#include "wire/wire_event.h"

namespace {

QString NameOf(NetworkAddress address, quint16 port) {
    return TcpLinkName(QHostAddress(ToHostOrder(address)).toString(), port);
}

}  // namespace

TcpLink::TcpLink(const RoutingState& routing) : m_routing(routing) {}

TcpLink::~TcpLink() {
    // Nothing a closing socket says reaches an owner that may be going too. What was written
    // (the last stops among it) is handed to the system first, which sends it after the close.
    for (auto& [key, destination] : m_destinations) {
        destination.socket->disconnect(this);
        destination.socket->flush();
        destination.socket->disconnectFromHost();
    }
}

QString TcpLink::Name() const {
    return NameOf(m_routing.current_destination, m_routing.current_port);
}

bool TcpLink::IsConnected(NetworkAddress to, quint16 port) const {
    const auto found = m_destinations.find({to, port});
    return found != m_destinations.end() &&
           found->second.socket->state() == QAbstractSocket::ConnectedState;
}

TcpLink::Destination& TcpLink::DestinationFor(const Key& key) {
    Destination& destination = m_destinations[key];
    if (destination.socket) {
        return destination;
    }
    destination.socket = std::make_unique<QTcpSocket>();
    QTcpSocket* const socket = destination.socket.get();
    connect(socket, &QTcpSocket::connected, this, [this, key] { Connected(key); });
    connect(socket, &QTcpSocket::errorOccurred, this, [this, key] { Failed(key); });
    connect(socket, &QTcpSocket::readyRead, this, [this, key] { ReadAnswers(key); });
    // Frames offered while a dropped connection was still closing wait for a new one.
    connect(socket, &QTcpSocket::disconnected, this, [this, key] {
        Destination& closed = m_destinations.at(key);
        if (!closed.down && !closed.waiting.empty()) {
            Connect(key, closed);
        }
    });
    return destination;
}

void TcpLink::Connect(const Key& key, Destination& destination) {
    destination.heard.clear();
    destination.socket->connectToHost(QHostAddress(ToHostOrder(key.first)), key.second);
}

bool TcpLink::Send(const WireFrame& frame) {
    const Key key{m_routing.current_destination, m_routing.current_port};
    Destination& destination = DestinationFor(key);
    const QAbstractSocket::SocketState state = destination.socket->state();
    if (state == QAbstractSocket::ConnectedState) {
        return Write(destination, frame);
    }
    if (state == QAbstractSocket::UnconnectedState) {
        // The first frame, or the first since the connection dropped or failed: connect again.
        // A failure may be known at once (down is then set) or come later from the loop.
        Connect(key, destination);
    }
    if (destination.down || destination.waiting.size() >= kQueueLimit) {
        return false;
    }
    destination.waiting.push_back(frame);
    return true;
}

bool TcpLink::Write(Destination& destination, const WireFrame& frame) {
    const qint64 written = destination.socket->write(reinterpret_cast<const char*>(frame.data()),
                                                     qint64(frame.size()));
    if (written == qint64(frame.size())) {
        return true;
    }
    ReportErrorLater(this, {LinkError::Kind::SendFailed, destination.socket->errorString()});
    return false;
}

void TcpLink::Connected(const Key& key) {
    Destination& destination = m_destinations.at(key);
    const bool after_failure = std::exchange(destination.down, false);
    const std::vector<WireFrame> waiting = std::exchange(destination.waiting, {});
    for (const WireFrame& frame : waiting) {
        Write(destination, frame);
    }
    if (m_connection_sink) {
        m_connection_sink(key.first, key.second,
                          after_failure ? Connection::MadeAgain : Connection::Made);
    }
}

void TcpLink::Failed(const Key& key) {
    Destination& destination = m_destinations.at(key);
    QTcpSocket& socket = *destination.socket;
    destination.heard.clear();
    if (socket.error() == QAbstractSocket::RemoteHostClosedError) {
        // The camera closed the connection: the next frame makes it again.
        return;
    }
    const std::vector<WireFrame> unsent = std::exchange(destination.waiting, {});
    const bool told = destination.down;
    destination.down = true;
    // Told from the loop: this may run inside a frame's send, when the system refuses at once.
    const QString reason =
        QStringLiteral("%1: %2").arg(NameOf(key.first, key.second), socket.errorString());
    QMetaObject::invokeMethod(
        this,
        [this, key, unsent, told, reason] {
            if (!told) {
                ReportError({LinkError::Kind::ConnectFailed, reason});
                if (m_connection_sink) {
                    m_connection_sink(key.first, key.second, Connection::Lost);
                }
            }
            if (!unsent.empty() && m_unsent_sink) {
                m_unsent_sink(key.first, key.second, unsent);
            }
        },
        Qt::QueuedConnection);
}

void TcpLink::ReadAnswers(const Key& key) {
    Destination& destination = m_destinations.at(key);
    destination.heard.append(destination.socket->readAll());
    for (;;) {
        const std::span<const std::uint8_t> bytes(
            reinterpret_cast<const std::uint8_t*>(destination.heard.constData()),
            static_cast<std::size_t>(destination.heard.size()));
        const visca::MessageSearch search = visca::MessageAt(bytes);
        if (search.found == visca::MessageSearch::Found::Partial) {
            return;
        }
        if (search.found == visca::MessageSearch::Found::Message && m_answer_sink) {
            m_answer_sink(key.first, key.second, bytes.first(search.size));
        }
        destination.heard.remove(0, static_cast<qsizetype>(search.size));
    }
}
