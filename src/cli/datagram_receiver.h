#pragma once

#include <functional>

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QUdpSocket>

#include "reception/frame_assembly.h"
#include "wire/wire_event.h"

// What `talvero-cli monitor --udp-listen` hears: datagrams on one local address and port, each
// framed on its own as the keypad's network link frames them, and its frames taken off as the
// keypad's window takes them. Each frame goes to the wire log and to the watcher as a received
// wire event from its sender ("udp 127.0.0.1:40000").
class DatagramReceiver final : public QObject {
    Q_OBJECT

public:
    DatagramReceiver(Protocol protocol, int pelco_p_address_base,
                     std::function<void(const WireEvent&)> received);

    // Binds the socket, not shared with anyone; empty when it listens, else why not ("cannot
    // listen on 127.0.0.1:6000: The bound address is already in use").
    QString Listen(const QHostAddress& address, quint16 port);

private:
    void ReadDatagrams();

    Protocol m_protocol;
    int m_pelco_p_address_base;
    std::function<void(const WireEvent&)> m_received;
    QUdpSocket m_socket;
    AssemblyBuffer m_buffer;
};
