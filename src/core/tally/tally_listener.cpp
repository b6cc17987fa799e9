/*
 * Receives tally packets over UDP or TCP and passes the displays they hold to the station. Listen
 * opens the one socket the protocol needs; datagrams are read whole, while each TCP connection has
 * its own Tsl5Stream, as a packet may arrive in pieces. Both paths end in Took, which reports
 * either the displays or a problem. m_order and m_streams hold the same sockets and must change
 * together.
 */
#include "tally/tally_listener.h"

#include <QNetworkDatagram>
#include <QTcpSocket>

#include "station.h"
#include "tally/tsl31_packet.h"
#include "tally/tsl5_packet.h"

namespace {

QString ProtocolWords(TallySettings::Protocol protocol) {
    return protocol == TallySettings::Protocol::Tsl5Tcp ? QStringLiteral("TCP")
                                                        : QStringLiteral("UDP");
}

}  // namespace

TallyListener::TallyListener(Station& station, QObject* parent)
    : QObject(parent), m_station(station) {
    connect(&m_tcp, &QTcpServer::newConnection, this, &TallyListener::TakeConnection);
}

TallyListener::~TallyListener() {
    Close();
}

void TallyListener::Close() {
    m_udp.reset();
    m_tcp.close();
    for (QTcpSocket* socket : m_order) {
        // Disconnecting comes first because abort can emit disconnected, whose handler would erase
        // from m_order while this loop walks it.
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
    m_order.clear();
    m_streams.clear();
}

bool TallyListener::Listen(const TallySettings& settings, const QHostAddress& address) {
    // Listening again starts from nothing: the old sockets go before the new one binds, so the
    // same port can be reused.
    Close();
    m_protocol = settings.protocol;
    m_station.TallyProblemOver();
    if (m_protocol == TallySettings::Protocol::Off) {
        return true;
    }
    QString error;
    if (m_protocol == TallySettings::Protocol::Tsl5Tcp) {
        if (!m_tcp.listen(address, settings.port)) {
            error = m_tcp.errorString();
        }
    } else {
        m_udp = std::make_unique<QUdpSocket>();
        connect(m_udp.get(), &QUdpSocket::readyRead, this, &TallyListener::ReadDatagrams);
        if (!m_udp->bind(address, settings.port, QAbstractSocket::DontShareAddress)) {
            // The text is taken before the reset destroys the socket that holds it.
            error = m_udp->errorString();
            m_udp.reset();
        }
    }
    if (!error.isEmpty()) {
        m_station.NoteTallyProblem(QStringLiteral("cannot listen on %1 port %2: %3")
                                       .arg(ProtocolWords(m_protocol))
                                       .arg(settings.port)
                                       .arg(error));
        return false;
    }
    return true;
}

// Gives the port really bound, which matters when the settings ask for port 0 and the system picks
// one; 0 means not listening.
quint16 TallyListener::Port() const {
    if (m_udp) {
        return m_udp->localPort();
    }
    return m_tcp.isListening() ? m_tcp.serverPort() : quint16{0};
}

void TallyListener::ReadDatagrams() {
    // m_udp is checked on every turn because Took calls out to the station, and Close empties it.
    while (m_udp && m_udp->hasPendingDatagrams()) {
        // One byte over the limit keeps an overlong datagram overlong, instead of cutting it to an
        // allowed length.
        const QNetworkDatagram datagram = m_udp->receiveDatagram(tsl5::kLongestPacket + 1);
        const QByteArray bytes = datagram.data();
        const TslRead read = m_protocol == TallySettings::Protocol::Tsl3Udp
                                 ? tsl31::ReadPacket(PacketBytes(bytes))
                                 : tsl5::ReadPacket(PacketBytes(bytes));
        Took(read, datagram.senderAddress().toString());
    }
}

void TallyListener::TakeConnection() {
    while (QTcpSocket* socket = m_tcp.nextPendingConnection()) {
        // When full, the oldest connection gives way to the new one, so a sender that reconnects
        // still gets in while its dead connections linger.
        if (static_cast<int>(m_order.size()) >= kMostConnections) {
            QTcpSocket* oldest = m_order.front();
            m_order.erase(m_order.begin());
            m_streams.erase(oldest);
            oldest->disconnect(this);
            oldest->abort();
            oldest->deleteLater();
        }
        m_order.push_back(socket);
        m_streams.emplace(socket, Tsl5Stream{});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { ReadStream(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            std::erase(m_order, socket);
            m_streams.erase(socket);
            socket->deleteLater();
        });
    }
}

void TallyListener::ReadStream(QTcpSocket* socket) {
    // A queued call may come after its socket was dropped, so the pointer is only looked up here
    // and not followed until it is found.
    const auto stream = m_streams.find(socket);
    if (stream == m_streams.end()) {
        return;
    }
    const QString from = socket->peerAddress().toString();
    // A read at a time, so that a sender that never stops cannot hold the keypad.
    const QByteArray bytes = socket->read(tsl5::kLongestPacket * 4);
    for (const TslRead& read : stream->second.Take(PacketBytes(bytes))) {
        Took(read, from);
    }
    // readyRead is not emitted again for bytes already buffered, so the rest is read from a queued
    // call, after other waiting events have had a turn.
    if (socket->bytesAvailable() > 0) {
        QMetaObject::invokeMethod(
            this, [this, socket] { ReadStream(socket); }, Qt::QueuedConnection);
    }
}

void TallyListener::Took(const TslRead& read, const QString& from) {
    if (!read.Ok()) {
        ++m_refused;
        // Only the first of a run of unreadable packets is told, though m_refused counts them all;
        // the next readable one ends the run.
        if (!m_told_refusal) {
            m_told_refusal = true;
            m_station.NoteTallyProblem(
                QStringLiteral("a packet from %1 cannot be read (%2): no tally changed")
                    .arg(from, read.error));
        }
        return;
    }
    if (m_told_refusal) {
        m_told_refusal = false;
        m_station.TallyProblemOver();
    }
    m_station.HearTally(read.displays);
}
