#include "datagram_receiver.h"

#include <utility>

#include <QNetworkDatagram>

#include "wire/wire_log.h"

DatagramReceiver::DatagramReceiver(Protocol protocol, int pelco_p_address_base,
                                   std::function<void(const WireEvent&)> received)
    : m_protocol(protocol),
      m_pelco_p_address_base(pelco_p_address_base),
      m_received(std::move(received)) {
    connect(&m_socket, &QUdpSocket::readyRead, this, &DatagramReceiver::ReadDatagrams);
}

QString DatagramReceiver::Listen(const QHostAddress& address, quint16 port) {
    if (!m_socket.bind(address, port, QAbstractSocket::DontShareAddress)) {
        return QStringLiteral("cannot listen on %1:%2: %3")
            .arg(address.toString())
            .arg(port)
            .arg(m_socket.errorString());
    }
    return {};
}

void DatagramReceiver::ReadDatagrams() {
    while (m_socket.hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_socket.receiveDatagram();
        const QByteArray& data = datagram.data();
        AssembleDatagram(m_buffer,
                         std::span(reinterpret_cast<const std::uint8_t*>(data.constData()),
                                   static_cast<std::size_t>(data.size())),
                         nullptr, m_protocol);
        while (const std::optional<WireFrame> frame =
                   TakeSynchronisedFrame(m_buffer, Protocols::Only(m_protocol))) {
            WireEvent event;
            event.time = std::chrono::system_clock::now();
            event.direction = WireDirection::Received;
            event.link = UdpLinkName(datagram.senderAddress().toString(),
                                     static_cast<quint16>(datagram.senderPort()));
            event.frame = *frame;
            event.format.protocol = m_protocol;
            event.format.pelco_p_address_base = m_pelco_p_address_base;
            LogWireEvent(event);
            m_received(event);
        }
    }
}
