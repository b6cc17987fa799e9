/*
 * Joins one transport (a pseudo-terminal, a serial port, a UDP socket or a TCP server) to the
 * camera bus. An opening function builds the line, opens its transport and connects that
 * transport's signal to a reader, which hands the bytes to the bus. What the bus says back comes
 * in through its Answered signal. The network readers note who spoke before they pass the bytes
 * on, because Answer sends to the last sender noted. The reachable flag, which all transports
 * share, is tested when an answer arises and again when it is sent.
 */
#include "camera_line.h"

#include <cstdint>
#include <span>

#include <QSerialPort>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUdpSocket>

#include "camera_bus.h"
#include "pseudo_terminal.h"

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

// Gives a view, not a copy: the byte array must outlive every use of the span.
std::span<const std::uint8_t> Bytes(const QByteArray& bytes) {
    return {reinterpret_cast<const std::uint8_t*>(bytes.constData()),
            static_cast<std::size_t>(bytes.size())};
}

}  // namespace

CameraLine::CameraLine(CameraBus& bus) : m_bus(bus) {
    connect(&m_bus, &CameraBus::Answered, this, &CameraLine::Answer);
}

void CameraLine::SetMisbehaviour(const CameraMisbehaviour& kinds) {
    m_late = kinds.late;
    // Only a UDP line has a second port to answer from, so this must come after ListenUdp has made
    // the socket. Port 0 lets the system pick a free port on the same local address.
    if (kinds.other_port && m_udp) {
        m_answer_udp = std::make_unique<QUdpSocket>();
        m_answer_udp->bind(m_udp->localAddress(), 0);
    }
}

void CameraLine::SetReachable(bool reachable) {
    m_reachable = reachable;
    // For the other transports the flag is enough: ReadDatagrams and SendAnswer look at it
    // themselves.
    if (!m_tcp) {
        return;
    }
    if (reachable) {
        m_tcp->listen(m_tcp_address, m_tcp_port);
        return;
    }
    // Closing the server ends the listening but leaves accepted connections open, so they are cut
    // one by one below. They are found as the server's children.
    m_tcp->close();
    for (QTcpSocket* const connection : m_tcp->findChildren<QTcpSocket*>()) {
        // This raises disconnected, whose deleteLater waits for the event loop, so the sockets
        // still to come in the list stay valid.
        connection->abort();
    }
}

void CameraLine::Answer(const QByteArray& bytes) {
    if (!m_reachable) {
        return;
    }
    if (!m_late) {
        SendAnswer(bytes, m_last_sender, m_last_sender_port, m_last_connection);
        return;
    }
    // The addressee is copied now, since another message may change m_last_sender before the timer
    // fires: with messages from A at 0 ms and B at 200 ms, A is answered at 1500 ms and B at 1700
    // ms. With this line as the timer's context, an answer still waiting is dropped if the line is
    // destroyed.
    QTimer::singleShot(
        kLateAnswerMs, this,
        [this, bytes, to = m_last_sender, port = m_last_sender_port,
         connection = m_last_connection] { SendAnswer(bytes, to, port, connection); });
}

void CameraLine::SendAnswer(const QByteArray& bytes, const QHostAddress& to, quint16 port,
                            const QPointer<QTcpSocket>& connection) {
    if (!m_reachable) {
        return;  // a late answer lost in the cut
    }
    if (m_udp) {
        (m_answer_udp ? *m_answer_udp : *m_udp).writeDatagram(bytes, to, port);
    } else if (m_tcp) {
        // The pointer turns null when the socket is deleted, so an answer to a closed connection
        // is dropped.
        if (connection) {
            connection->write(bytes);
        }
    } else if (m_serial) {
        m_serial->write(bytes);
    } else if (m_pty) {
        WriteToPty(bytes);
    }
}

void CameraLine::WriteToPty(const QByteArray& bytes) {
#ifdef Q_OS_UNIX
    // The keypad reads the line all the time; a reply that finds its buffer full is lost, as on a
    // real line.
    if (::write(m_pty->ControllerFd(), bytes.constData(), static_cast<std::size_t>(bytes.size())) <
        0) {
        return;
    }
#else
    Q_UNUSED(bytes);
#endif
}

// Defined here because the unique_ptr members need their complete types to delete them, and the
// header only declares those. The notifier is declared after the pseudo-terminal, so it is
// destroyed before the terminal whose descriptor it watches.
CameraLine::~CameraLine() = default;

std::unique_ptr<CameraLine> CameraLine::OpenPty(const QString& link, CameraBus& bus) {
    std::unique_ptr<CameraLine> line(new CameraLine(bus));
    line->m_pty = std::make_unique<PseudoTerminal>(link);
    line->m_error = line->m_pty->Error();
    // A failed opening still returns a line, with Error() set and no reader connected; callers
    // must test Error(), not the pointer.
    if (!line->m_error.isEmpty()) {
        return line;
    }
    line->m_description = line->m_pty->DevicePath();
    line->m_pty_notifier =
        std::make_unique<QSocketNotifier>(line->m_pty->ControllerFd(), QSocketNotifier::Read);
    connect(line->m_pty_notifier.get(), &QSocketNotifier::activated, line.get(),
            &CameraLine::ReadPty);
    return line;
}

std::unique_ptr<CameraLine> CameraLine::OpenSerial(const QString& device, int baud_rate,
                                                   CameraBus& bus) {
    std::unique_ptr<CameraLine> line(new CameraLine(bus));
    line->m_serial = std::make_unique<QSerialPort>(device);
    QSerialPort& port = *line->m_serial;
    // The settings are tried from left to right up to the first failure, so errorString() below
    // tells of that one.
    if (!port.open(QIODevice::ReadOnly) || !port.setBaudRate(baud_rate) ||
        !port.setDataBits(QSerialPort::Data8) || !port.setParity(QSerialPort::NoParity) ||
        !port.setStopBits(QSerialPort::OneStop)) {
        line->m_error = QStringLiteral("cannot open %1: %2").arg(device, port.errorString());
        return line;
    }
    line->m_description = QStringLiteral("%1 at %2 bit/s").arg(device).arg(baud_rate);
    // The length of the silence that ends a frame depends on the bit rate; a pseudo-terminal has
    // none and keeps the default.
    line->m_silence = LineSilence(baud_rate);
    connect(&port, &QSerialPort::readyRead, line.get(), &CameraLine::ReadSerial);
    return line;
}

std::unique_ptr<CameraLine> CameraLine::ListenUdp(const QHostAddress& address, quint16 port,
                                                  CameraBus& bus) {
    std::unique_ptr<CameraLine> line(new CameraLine(bus));
    line->m_udp = std::make_unique<QUdpSocket>();
    // DontShareAddress makes the bind fail when the port is taken, instead of sharing it with
    // another socket.
    if (!line->m_udp->bind(address, port, QAbstractSocket::DontShareAddress)) {
        line->m_error = QStringLiteral("cannot listen on %1:%2: %3")
                            .arg(address.toString())
                            .arg(port)
                            .arg(line->m_udp->errorString());
        return line;
    }
    // The port is read back from the socket: if 0 was asked for, this shows the one the system
    // chose.
    line->m_description =
        QStringLiteral("UDP %1:%2").arg(address.toString()).arg(line->m_udp->localPort());
    connect(line->m_udp.get(), &QUdpSocket::readyRead, line.get(), &CameraLine::ReadDatagrams);
    return line;
}

quint16 CameraLine::Port() const {
    return m_udp ? m_udp->localPort() : quint16{0};
}

std::unique_ptr<CameraLine> CameraLine::ListenTcp(const QHostAddress& address, quint16 port,
                                                  CameraBus& bus) {
    std::unique_ptr<CameraLine> line(new CameraLine(bus));
    line->m_tcp = std::make_unique<QTcpServer>();
    if (!line->m_tcp->listen(address, port)) {
        line->m_error = QStringLiteral("cannot listen on TCP %1:%2: %3")
                            .arg(address.toString())
                            .arg(port)
                            .arg(line->m_tcp->errorString());
        return line;
    }
    line->m_description = QStringLiteral("TCP %1:%2").arg(address.toString()).arg(port);
    // Kept for SetReachable, which must listen again after close(). Taking serverPort() means that
    // a line opened on port 0 comes back on the port it had.
    line->m_tcp_address = address;
    line->m_tcp_port = line->m_tcp->serverPort();
    connect(line->m_tcp.get(), &QTcpServer::newConnection, line.get(),
            &CameraLine::AcceptConnections);
    return line;
}

void CameraLine::AcceptConnections() {
    // One signal may stand for several waiting connections, so the queue is emptied.
    while (QTcpSocket* const connection = m_tcp->nextPendingConnection()) {
        // The server owns it until it closes; then it goes with the loop's next turn.
        connect(connection, &QTcpSocket::readyRead, this,
                [this, connection] { ReadConnection(connection); });
        connect(connection, &QTcpSocket::disconnected, connection, &QObject::deleteLater);
    }
}

void CameraLine::ReadConnection(QTcpSocket* connection) {
    // Noted before the bus gets the bytes, so that an answer they cause goes to this connection.
    m_last_connection = connection;
    m_bus.Receive(Bytes(connection->readAll()));
}

QString CameraLine::DevicePath() const {
    return m_pty ? m_pty->DevicePath() : QString();
}

void CameraLine::ReadPty() {
#ifdef Q_OS_UNIX
    std::uint8_t chunk[4096];
    // Reads until nothing is left, which needs a descriptor that does not block: on a blocking one
    // the read after the last chunk would hold up the event loop.
    for (;;) {
        const ssize_t got = ::read(m_pty->ControllerFd(), chunk, sizeof chunk);
        if (got <= 0) {
            return;
        }
        Heard(std::span(chunk, static_cast<std::size_t>(got)));
    }
#endif
}

void CameraLine::Heard(std::span<const std::uint8_t> bytes) {
    // The silence came before these bytes, so the old partial frame must go first. Otherwise 3
    // bytes left of a 7-byte frame would be joined to the first 4 of the next one.
    if (m_silence.EndedFrame(std::chrono::steady_clock::now())) {
        m_bus.LineFellSilent();
    }
    m_bus.Receive(bytes);
}

void CameraLine::ReadSerial() {
    Heard(Bytes(m_serial->readAll()));
}

void CameraLine::ReadDatagrams() {
    while (m_udp->hasPendingDatagrams()) {
        QByteArray datagram(static_cast<qsizetype>(m_udp->pendingDatagramSize()), '\0');
        const qint64 size = m_udp->readDatagram(datagram.data(), datagram.size(), &m_last_sender,
                                                &m_last_sender_port);
        // While unreachable, datagrams are still read and thrown away, so none waits in the queue
        // to be obeyed once the line is back. A failed read gives a negative size.
        if (size >= 0 && m_reachable) {
            datagram.resize(static_cast<qsizetype>(size));
            m_bus.ReceiveDatagram(Bytes(datagram));
        }
    }
}
