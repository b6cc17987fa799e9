#include "links/network_link.h"

#include <array>
#include <span>

#include <QNetworkDatagram>

#include "links/platform_sockets.h"
#include "log_categories.h"
#include "protocol/frame_format.h"
#include "wire/wire_event.h"

namespace {

// A datagram longer than this is cut; only its first frame's worth is used anyway.
constexpr qint64 kReceiveLimit = 256;

// Datagrams read before the window gets a turn: a few milliseconds' work at most.
constexpr int kDatagramsPerTurn = 200;

}  // namespace

NetworkLink::NetworkLink(const Settings& settings) : m_settings(settings) {}

NetworkLink::~NetworkLink() {
    DropReceiveSocket();
}

quint16 NetworkLink::ListenPort() const {
    return static_cast<quint16>(m_settings.IPPort & 0xFFFF);
}

quint16 NetworkLink::PortOf(const Endpoint& endpoint) const {
    return endpoint.port != 0 ? endpoint.port : ListenPort();
}

void NetworkLink::RestartNetwork() {
    if (!StartSockets()) {
        ReportError({LinkError::Kind::SocketsNotStarted, {}});
    }
    RestartSendSocket();
    RestartReceiver();
}

void NetworkLink::RestartSendSocket() {
    // A closed UDP socket leaves nothing to settle: the new one can be made at once, so the
    // keypad never waits on a restart.
    m_send_socket.reset();
    // Binding to any port makes the system socket now, so that a failure shows here rather
    // than at the first send; it is what the first send would do by itself.
    auto socket = std::make_unique<QUdpSocket>();
    // A mistyped endpoint reads as 255.255.255.255; camera commands must then fail, not reach
    // every host on the LAN.
    if (!socket->bind(QHostAddress::AnyIPv4, 0) || !DisableBroadcast(socket->socketDescriptor())) {
        ReportError({LinkError::Kind::SendSocket, socket->errorString()});
        return;
    }
    m_send_socket = std::move(socket);
    connect(m_send_socket.get(), &QUdpSocket::readyRead, this, &NetworkLink::ReadAnswers);
    qCInfo(LinkLogCategory, "UDP send socket ready");
}

void NetworkLink::RestartReceiver() {
    // The old receiver is stopped outright: nothing it still holds is handed over.
    DropReceiveSocket();
    auto socket = std::make_unique<QUdpSocket>();
    // Another program on the port is an error, not a port to share.
    if (!socket->bind(QHostAddress::AnyIPv4, ListenPort(), QAbstractSocket::DontShareAddress)) {
        const QAbstractSocket::SocketError error = socket->error();
        if (error == QAbstractSocket::SocketResourceError ||
            error == QAbstractSocket::UnsupportedSocketOperationError) {
            // The socket itself could not be made, so there was nothing to bind either.
            ReportError({LinkError::Kind::ReceiveSocket, socket->errorString()});
        }
        ReportError({LinkError::Kind::ReceivePortTaken, socket->errorString()});
        return;
    }
    connect(socket.get(), &QUdpSocket::readyRead, this, &NetworkLink::NetworkReceiver);
    m_receive_socket = std::move(socket);
    qCInfo(LinkLogCategory, "Listening on UDP port %u", unsigned{ListenPort()});
}

void NetworkLink::DropReceiveSocket() {
    if (m_receive_socket) {
        m_receive_socket->disconnect(this);
        m_receive_socket.reset();
    }
}

void NetworkLink::ReadAnswers() {
    // A few at a time, like the receiver: the window gets its turn between bursts, and the
    // socket's notifier fires again for what is left. Reading only here, when Qt says there is
    // something to read, matters: a read at any other moment can take the datagram Qt has just
    // told of, and after a turn that finds nothing Qt turns its notifier off at the next datagram,
    // for good.
    for (int read = 0; read < kDatagramsPerTurn && m_send_socket->hasPendingDatagrams(); ++read) {
        std::array<char, kReceiveLimit> bytes{};
        QHostAddress from;
        quint16 port = 0;
        const qint64 size =
            m_send_socket->readDatagram(bytes.data(), qint64(bytes.size()), &from, &port);
        if (size <= 0) {
            continue;
        }
        ReportHeard({from.toString(), port, {}},
                    std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                              static_cast<std::size_t>(size)));
    }
}

const NetworkLink::Destination& NetworkLink::DestinationOf(const Endpoint& endpoint) const {
    const quint16 port = PortOf(endpoint);
    if (!(m_destination.endpoint == endpoint) || m_destination.port != port ||
        m_destination.name.isEmpty()) {
        m_destination = {endpoint, port, QHostAddress(endpoint.host),
                         UdpLinkName(endpoint.host, port)};
    }
    return m_destination;
}

QString NetworkLink::NameFor(const Endpoint& endpoint) const {
    return DestinationOf(endpoint).name;
}

QString NetworkLink::SenderName() const {
    return UdpLinkName(m_sender.toString(), m_sender_port);
}

Transport::SendResult NetworkLink::Send(const OutgoingMessage& message) {
    const WireFrame* const frame = message.Frame();
    if (frame == nullptr) {
        return {Taken::Refused, QStringLiteral("a datagram carries frames only")};
    }
    const Destination& destination = DestinationOf(message.route.endpoint);
    const qint64 sent =
        m_send_socket ? m_send_socket->writeDatagram(reinterpret_cast<const char*>(frame->data()),
                                                     qint64(frame->size()), destination.address,
                                                     destination.port)
                      : -1;
    if (sent != qint64(frame->size())) {
        const QString reason =
            m_send_socket ? m_send_socket->errorString() : QStringLiteral("no send socket");
        ReportErrorLater(this, {LinkError::Kind::SendFailed, m_send_socket ? reason : QString()});
        return {Taken::Refused, reason};
    }
    return {Taken::Written, {}};
}

void NetworkLink::NetworkReceiver() {
    // One datagram per hand-over. The socket may be replaced during a hand-over; the loop then
    // ends, and the new socket's datagrams come with its own signal. A flood is read a turn at a
    // time: what is left wakes this again once the window has had its turn (the socket's
    // notifier fires for as long as datagrams wait), so clicks are never queued behind it.
    QUdpSocket* const socket = m_receive_socket.get();
    for (int taken = 0; taken < kDatagramsPerTurn && socket != nullptr &&
                        socket == m_receive_socket.get() && socket->hasPendingDatagrams();
         ++taken) {
        std::uint8_t datagram[kReceiveLimit];
        const qint64 size = socket->readDatagram(reinterpret_cast<char*>(datagram), kReceiveLimit,
                                                 &m_sender, &m_sender_port);
        if (size < 0) {
            // A receive that fails ends reception until the next restart; sending goes on.
            DropReceiveSocket();
            return;
        }
        AssembleDatagram(m_buffer, std::span(datagram, static_cast<std::size_t>(size)), m_hand_over,
                         FormatOf(m_settings).protocol);
    }
}
