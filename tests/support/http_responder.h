#pragma once

#include <memory>
#include <vector>

#include <QTcpServer>
#include <QTcpSocket>

// A web server on loopback that answers every request one way, as a camera's snapshot address
// may: with a reply given whole, with nothing at all, or with a body of 50 MB, its length
// declared or not, written only as fast as the reader takes it.
class HttpResponder {
public:
    enum class Way { Reply, Silence, FiftyMegabytes, FiftyMegabytesUndeclared };
    static constexpr qint64 kFiftyMegabytes = 50LL * 1024 * 1024;

    explicit HttpResponder(Way way, QByteArray reply = {}) : m_way(way), m_reply(std::move(reply)) {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] { Take(); });
    }

    QString Url(const QString& path = QStringLiteral("/snapshot.jpg")) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }
    int Requests() const { return m_requests; }
    // How much of a long body went out.
    qint64 BodyWritten() const { return m_written; }

    // A whole reply of status 200 with the body and its type.
    static QByteArray Ok(const QByteArray& type, const QByteArray& body) {
        return "HTTP/1.1 200 OK\r\nContent-Type: " + type +
               "\r\nContent-Length: " + QByteArray::number(body.size()) +
               "\r\nConnection: close\r\n\r\n" + body;
    }

private:
    void Take() {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            m_sockets.emplace_back(socket);
            QObject::connect(socket, &QTcpSocket::readyRead, [this, socket] {
                m_head += socket->readAll();
                if (m_head.contains("\r\n\r\n")) {
                    m_head.clear();
                    ++m_requests;
                    Answer(*socket);
                }
            });
        }
    }
    void Answer(QTcpSocket& socket) {
        switch (m_way) {
            case Way::Reply:
                socket.write(m_reply);
                socket.disconnectFromHost();
                return;
            case Way::Silence:
                return;
            case Way::FiftyMegabytes:
            case Way::FiftyMegabytesUndeclared:
                break;
        }
        QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: image/jpeg\r\nConnection: close\r\n";
        if (m_way == Way::FiftyMegabytes) {
            head += "Content-Length: " + QByteArray::number(kFiftyMegabytes) + "\r\n";
        }
        socket.write(head + "\r\n\xFF\xD8");
        m_written = 2;
        QObject::connect(&socket, &QTcpSocket::bytesWritten, [this, &socket] {
            if (socket.bytesToWrite() == 0 && m_written < kFiftyMegabytes) {
                const QByteArray piece(qsizetype{64} * 1024, '\x55');
                m_written += socket.write(piece);
            }
        });
    }

    Way m_way;
    QByteArray m_reply;
    QTcpServer m_server;
    std::vector<std::unique_ptr<QTcpSocket>> m_sockets;
    QByteArray m_head;
    int m_requests = 0;
    qint64 m_written = 0;
};
