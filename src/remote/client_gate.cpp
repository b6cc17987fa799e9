#include "client_gate.h"

#include <QTcpSocket>

namespace {

bool IsOpen(const QPointer<QTcpSocket>& socket) {
    return socket && socket->state() == QAbstractSocket::ConnectedState;
}

}  // namespace

ClientGate::ClientGate(int most_clients, QObject* parent)
    : QTcpServer(parent), m_most_clients(most_clients) {}

QStringList ClientGate::Peers() const {
    QStringList peers;
    for (const QPointer<QTcpSocket>& socket : m_open) {
        if (IsOpen(socket)) {
            peers << QStringLiteral("%1:%2")
                         .arg(socket->peerAddress().toString())
                         .arg(socket->peerPort());
        }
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
    Prune();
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
    // A WebSocket's reply often follows an event on the same connection: with Nagle's algorithm
    // it would wait for the client's delayed acknowledgement of the event, tens of milliseconds.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_open.append(socket);
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] { Drop(socket); });
    connect(socket, &QObject::destroyed, this, [this, socket] { Drop(socket); });
    addPendingConnection(socket);
    emit ClientsChanged();
}

void ClientGate::Drop(QTcpSocket* socket) {
    const qsizetype before = m_open.size();
    m_open.removeAll(socket);
    Prune();
    if (m_open.size() != before) {
        emit ClientsChanged();
    }
}

void ClientGate::Prune() {
    m_open.removeIf([](const QPointer<QTcpSocket>& socket) { return !IsOpen(socket); });
}
