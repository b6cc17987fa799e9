#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>

#include "remote_server.h"
#include "support/loopback_station.h"
#include "support/loopback_udp.h"
#include "support/manual_remote_clock.h"
#include "support/recorded_station.h"

// A station sending every camera to a UDP listener on loopback, camera 7 a VISCA camera of its
// own, and the remote control on 127.0.0.1 with a known token; time is the test's. Without
// open_links the links stay shut, as while a notice holds the keypad's start.
struct RemoteFixture {
    explicit RemoteFixture(bool open_links = true) {
        const quint16 camera_port = cameras.BindFreePort();
        visca_port = visca.BindFreePort();
        bound = camera_port != 0 && visca_port != 0;
        Settings settings = station.settings;
        settings.FlagLan = 1;
        settings.FlagCom = 0;
        settings.CameraRows[7] = {
            Protocol::Visca, TransportKind::Udp, {QStringLiteral("127.0.0.1"), visca_port, {}}};
        station.UseSettings(settings);
        RouteToLoopback(station, camera_port);
        if (open_links) {
            station.OpenLinks(LinkUse::SendOnly);
        }
        port = camera_port;
        bound = bound && server.Start(QHostAddress::LocalHost, 0, token);
    }

    // The datagrams the cameras' port got since the last look.
    QList<QByteArray> Datagrams() {
        SendEndMarker(QHostAddress::LocalHost, port);
        QList<QByteArray> all = cameras.Received().mid(seen);
        seen += all.size();
        all.removeLast();
        return all;
    }

    QUrl Url(const QString& route) const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1/api/v1/%2").arg(server.Port()).arg(route));
    }
    // The WebSocket route, with the token in the query unless told otherwise.
    QUrl SocketUrl(bool with_token = true) const {
        QUrl url = Url(QStringLiteral("ws"));
        url.setScheme(QStringLiteral("ws"));
        if (with_token) {
            url.setQuery(QStringLiteral("token=") + token);
        }
        return url;
    }

    RecordedStation recorded;
    Station& station = recorded.station;
    UdpListener cameras;
    UdpListener visca;
    quint16 port = 0;
    quint16 visca_port = 0;
    qsizetype seen = 0;
    ManualRemoteClock clock;
    const QString token = QStringLiteral("00112233445566778899aabbccddeeff");
    RemoteServer server{station, clock};
    bool bound = false;
};

// One HTTP exchange's outcome.
struct HttpAnswer {
    int status = 0;
    QJsonObject body;
};

// An HTTP client that keeps its connection alive between requests, as a button panel does.
class HttpClient {
public:
    HttpAnswer Send(const QByteArray& method, const QUrl& url, const QByteArray& body,
                    const QString& token) {
        QNetworkRequest request(url);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        if (!token.isEmpty()) {
            request.setRawHeader("Authorization", "Bearer " + token.toLatin1());
        }
        QNetworkReply* reply = m_manager.sendCustomRequest(request, method, body);
        QSignalSpy finished(reply, &QNetworkReply::finished);
        HttpAnswer answer;
        if (reply->isFinished() || finished.wait(5000)) {
            answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            answer.body = QJsonDocument::fromJson(reply->readAll()).object();
        }
        reply->deleteLater();
        return answer;
    }
    HttpAnswer Post(const QUrl& url, const QByteArray& body, const QString& token) {
        return Send("POST", url, body, token);
    }

private:
    QNetworkAccessManager m_manager;
};

// A client of raw bytes on its own TCP connection (from another loopback address when given), to
// send what no well-behaved client would and read the replies as they come.
class RawClient {
public:
    explicit RawClient(quint16 port, quint32 from = 0x7F000001) {
        if (from != 0x7F000001) {
            m_socket.bind(QHostAddress(from), 0);
        }
        m_socket.connectToHost(QHostAddress::LocalHost, port);
        m_socket.waitForConnected(5000);
    }
    static QByteArray Get(const QByteArray& path, const QByteArray& headers = {}) {
        return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers + "\r\n";
    }
    // The WebSocket handshake at /api/v1/ws, with more headers when given.
    static QByteArray Upgrade(const QString& token, const QByteArray& headers = {}) {
        return Get("/api/v1/ws?token=" + token.toLatin1(),
                   "Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: "
                   "dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n" +
                       headers);
    }
    // A client's frame of one message: masked unless told otherwise, as RFC 6455 lays it out.
    static QByteArray Frame(int opcode, const QByteArray& payload, bool masked = true) {
        QByteArray frame(1, static_cast<char>(0x80 | opcode));
        const char mask_bit = masked ? char(0x80) : char(0);
        if (payload.size() < 126) {
            frame += static_cast<char>(mask_bit | payload.size());
        } else {
            frame += static_cast<char>(mask_bit | 126);
            frame += static_cast<char>(payload.size() >> 8);
            frame += static_cast<char>(payload.size() & 0xFF);
        }
        const QByteArray mask = masked ? QByteArray("\x12\x34\x56\x78", 4) : QByteArray();
        frame += mask;
        for (qsizetype i = 0; i < payload.size(); ++i) {
            frame += masked ? static_cast<char>(payload[i] ^ mask[i % 4]) : payload[i];
        }
        return frame;
    }
    // The payloads of the server's frames (never masked, under 64 KiB) read so far, after a
    // handshake's reply was taken; each with its opcode before it.
    QList<QByteArray> ServerFrames() {
        m_in += m_socket.readAll();
        QList<QByteArray> frames;
        while (m_in.size() >= 2) {
            qsizetype length = static_cast<unsigned char>(m_in[1]) & 0x7F;
            qsizetype header = 2;
            if (length == 126) {
                if (m_in.size() < 4) {
                    break;
                }
                length = (static_cast<unsigned char>(m_in[2]) << 8) |
                         static_cast<unsigned char>(m_in[3]);
                header = 4;
            }
            if (m_in.size() < header + length) {
                break;
            }
            frames << (QByteArray(1, static_cast<char>(m_in[0] & 0x0F)) + m_in.mid(header, length));
            m_in.remove(0, header + length);
        }
        return frames;
    }
    void Send(const QByteArray& bytes) {
        m_socket.write(bytes);
        m_socket.flush();
    }
    // Whether a whole reply came within the time, events running meanwhile; its status and body
    // are then Status() and Body().
    bool ReplyWithin(int milliseconds) {
        QCoreApplication::processEvents();
        return TakeReply() || QTest::qWaitFor([this] { return TakeReply(); }, milliseconds);
    }
    // Whether the server closed the connection, waiting up to the time for it.
    bool ClosedWithin(int milliseconds) {
        return QTest::qWaitFor(
            [this] {
                m_in += m_socket.readAll();
                return m_socket.state() == QAbstractSocket::UnconnectedState;
            },
            milliseconds);
    }
    int Status() const { return m_status; }
    const QByteArray& Body() const { return m_body; }
    QTcpSocket& Socket() { return m_socket; }

private:
    bool TakeReply() {
        m_in += m_socket.readAll();
        const qsizetype head_end = m_in.indexOf("\r\n\r\n");
        if (head_end < 0) {
            return false;
        }
        const QByteArray head = m_in.left(head_end).toLower();
        const qsizetype field = head.indexOf("content-length:");
        const qsizetype length = field < 0
                                     ? 0
                                     : head.mid(field + 15, head.indexOf('\r', field) - field - 15)
                                           .trimmed()
                                           .toLongLong();
        if (m_in.size() < head_end + 4 + length) {
            return false;
        }
        m_status = m_in.mid(9, 3).toInt();
        m_body = m_in.mid(head_end + 4, length);
        m_in.remove(0, head_end + 4 + length);
        return true;
    }

    QTcpSocket m_socket;
    QByteArray m_in;
    int m_status = 0;
    QByteArray m_body;
};
