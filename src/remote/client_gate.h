#pragma once

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTcpServer>

class QTcpSocket;

// The remote control's listening socket: it counts the connections open now (HTTP kept alive
// and WebSockets alike) and turns away any beyond the most it takes, with a 503 and a close, so
// that a runaway script cannot take the keypad's sockets.
class ClientGate final : public QTcpServer {
    Q_OBJECT

public:
    ClientGate(int most_clients, QObject* parent = nullptr);

    // "127.0.0.1:50312" for each connection open now.
    QStringList Peers() const;

signals:
    void ClientsChanged();

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void Drop(QTcpSocket* socket);
    // Forgets the connections that closed or are gone.
    void Prune();

    int m_most_clients;
    // Guarded: a WebSocket that takes a connection over cuts every signal of its socket, so the
    // gate does not hear that connection close or go; it only sees it gone or unconnected.
    QList<QPointer<QTcpSocket>> m_open;
};
