#include "client_gate.h"

#include <QTcpSocket>

ClientGate::ClientGate(int most_clients, QObject* parent)
    : QTcpServer(parent), m_most_clients(most_clients) {}

QStringList ClientGate::Peers() const {
    QStringList peers;
    for (const QTcpSocket* socket : m_open) {
        peers << QStringLiteral("%1:%2")
                     .arg(socket->peerAddress().toString())
                     .arg(socket->peerPort());
    }
    peers.sort();
    return peers;
}

void ClientGate::incomingConnection(qintptr descriptor) {
    auto* socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    if (m_open.size() >= m_most_clients) {
        const QByteArray body = QByteArrayLiteral("{\"error\":\"too many clients\"}");
        socket->write(QByteArrayLiteral("HTTP/1.1 503 Service Unavailable\r\n"
                                        "Content-Type: application/json\r\n"
                                        "Connection: close\r\nContent-Length: ") +
                      QByteArray::number(body.size()) + QByteArrayLiteral("\r\n\r\n") + body);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        socket->disconnectFromHost();
        return;
    }
    m_open.insert(socket);
    // A WebSocket takes the socket over; it may end either way.
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] { Drop(socket); });
    connect(socket, &QObject::destroyed, this, [this, socket] { Drop(socket); });
    addPendingConnection(socket);
    emit ClientsChanged();
}

void ClientGate::Drop(QTcpSocket* socket) {
    if (m_open.remove(socket)) {
        emit ClientsChanged();
    }
}
