#pragma once

#include <map>
#include <memory>

#include <QHostAddress>
#include <QObject>
#include <QStringList>

#include "remote_driver.h"
#include "remote_reply.h"
#include "request_limits.h"
#include "wire/wire_event.h"

class ClientGate;
class QHttpServer;
class QHttpServerRequest;
class QHttpServerResponse;
class QWebSocket;
class Station;

// The remote control API: HTTP under /api/v1 and a WebSocket at /api/v1/ws, both on one port,
// every request with the token. Off until Start; Stop (and the server's end) stops every motion
// a remote client holds.
class RemoteServer final : public QObject {
    Q_OBJECT

public:
    RemoteServer(Station& station, RemoteClock& clock, QObject* parent = nullptr);
    ~RemoteServer() override;

    // Listens on the address and port (0: any free port) with the token; false, with the reason
    // in Error(), when the port cannot be had. A server already on is stopped first.
    bool Start(const QHostAddress& address, quint16 port, const QString& token);
    void Stop();

    bool IsOn() const { return m_gate != nullptr; }
    quint16 Port() const;
    QString Error() const { return m_error; }
    // Every connection open now, "address:port".
    QStringList Clients() const;
    const RemoteDriver& Driver() const { return m_driver; }

signals:
    void ClientsChanged();
    // A remote client holds a motion now, or none does any more.
    void DrivingChanged(bool driving);
    void CameraSelected(int camera);

private:
    QHttpServerResponse Answer(RemoteAction action, const QHttpServerRequest& request);
    // The refusal of a request without the right token, or of an address that failed too often.
    std::optional<RemoteReply> Refusal(const QString& address, const QByteArray& token);
    RemoteClientId HttpClient(const QString& address);
    void TakeWebSockets();
    void Answer(QWebSocket* socket, RemoteClientId client, const QByteArray& message);
    void Tell(const QJsonObject& event);
    // A client's {"command": "watch-wire", "on": true} starts (false ends) the frames it hears.
    void WatchWireFor(QWebSocket* socket, bool watch);
    void Drop(QWebSocket* socket);

    Station& m_station;
    // What changes in the station goes to every WebSocket client.
    int m_change_listener = 0;
    // The clients that asked for every frame of the wire tap.
    std::map<QWebSocket*, WireTap::WatchId> m_wire_watchers;
    RemoteDriver m_driver;
    CommandRate m_rate;
    AuthFailures m_failures;
    QString m_token;
    QString m_error;
    std::unique_ptr<QHttpServer> m_http;
    ClientGate* m_gate = nullptr;
    std::map<QWebSocket*, RemoteClientId> m_sockets;
    std::map<QString, RemoteClientId> m_http_clients;
    RemoteClientId m_next_client = 1;
};
