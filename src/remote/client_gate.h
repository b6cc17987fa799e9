#pragma once

#include <QSet>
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

    int m_most_clients;
    QSet<QTcpSocket*> m_open;
};
