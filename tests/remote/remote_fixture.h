#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>

#include "remote_server.h"
#include "support/loopback_station.h"
#include "support/loopback_udp.h"
#include "support/manual_remote_clock.h"
#include "support/recorded_station.h"

// A station sending every camera to a UDP listener on loopback, camera 7 a VISCA camera of its
// own, and the remote control on 127.0.0.1 with a known token; time is the test's.
struct RemoteFixture {
    RemoteFixture() {
        const quint16 camera_port = FreeUdpPort();
        visca_port = FreeUdpPort();
        bound = cameras.Bind(QStringLiteral("127.0.0.1"), camera_port) &&
                visca.Bind(QStringLiteral("127.0.0.1"), visca_port);
        Settings settings = station.settings;
        settings.FlagLan = 1;
        settings.FlagCom = 0;
        settings.CameraRows[7] = {
            Protocol::Visca, TransportKind::Udp, {QStringLiteral("127.0.0.1"), visca_port, {}}};
        station.UseSettings(settings);
        RouteToLoopback(station, camera_port);
        station.OpenLinks(LinkUse::SendOnly);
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
