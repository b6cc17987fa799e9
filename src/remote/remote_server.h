#pragma once

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QHostAddress>
#include <QObject>
#include <QStringList>

#include "remote_connection.h"
#include "remote_driver.h"
#include "remote_reply.h"
#include "request_limits.h"
#include "wire/wire_event.h"

class QTcpServer;
class Station;

// The remote control API: HTTP under /api/v1 and a WebSocket at /api/v1/ws, both on one port,
// every request with the token, each connection read within the limits of remote_limits.h.
// Requests a browser sends for a page of another origin, or under a name that is not this
// server's, are refused. Off until Start; Stop (and the server's end) stops every motion a
// remote client holds.
class RemoteServer final : public QObject, private ConnectionHandler {
    Q_OBJECT

public:
    RemoteServer(Station& station, RemoteClock& clock, QObject* parent = nullptr);
    ~RemoteServer() override;

    // Listens on the address and port (0: any free port) with the token; false, with the reason
    // in Error(), when the port cannot be had. A server already on is stopped first.
    bool Start(const QHostAddress& address, quint16 port, const QString& token);
    void Stop();
    // The host names (beside localhost and this machine's addresses) and the page origins the
    // operator lets in (browser_guard.h).
    void Allow(const QStringList& host_names, const QStringList& origins);

    bool IsOn() const { return m_listener != nullptr; }
    quint16 Port() const;
    QString Error() const { return m_error; }
    // Every connection open now that made a request with the token, "address:port".
    QStringList Clients() const;
    // Connections open now that have not (yet).
    int Strangers() const;
    const RemoteDriver& Driver() const { return m_driver; }
    RemoteDriver& Driver() { return m_driver; }

signals:
    void ClientsChanged();
    // A remote client holds a motion now, or none does any more.
    void DrivingChanged(bool driving);
    void CameraSelected(int camera);
    void SpeedChanged(int speed);

private:
    void Accept();
    void HandleRequest(RemoteConnection& connection, IncomingRequest request) override;
    void HandleMessage(RemoteConnection& connection, const WebSocketEvent& message) override;
    void HandleClosing(RemoteConnection& connection) override;
    void HandleClosed(RemoteConnection& connection) override;
    // The reply to a request whose token and names passed; nothing when the connection became a
    // WebSocket.
    std::optional<RemoteReply> Route(RemoteConnection& connection, const IncomingRequest& request,
                                     QByteArray& extra_headers);
    std::optional<RemoteReply> OpenWebSocket(RemoteConnection& connection,
                                             const IncomingRequest& request);
    RemoteReply Command(RemoteAction action, std::optional<int> path_camera,
                        const IncomingRequest& request, const QString& rate_name,
                        const QString& address);
    RemoteClientId HttpClient(const QString& address);
    void Tell(const QJsonObject& event);
    // Events about a camera carry its name.
    QJsonObject CameraEvent(const char* event, int camera) const;
    // A client's {"command": "watch-wire", "on": true} starts (false ends) the frames it hears.
    void WatchWireFor(RemoteConnection* connection, bool watch);
    int Authenticated() const;

    Station& m_station;
    RemoteClock& m_clock;
    // What changes in the station goes to every WebSocket client.
    int m_change_listener = 0;
    // The clients that asked for every frame of the wire tap.
    std::map<RemoteConnection*, WireTap::WatchId> m_wire_watchers;
    RemoteDriver m_driver;
    CommandRate m_rate;
    GuessLimit m_guesses;
    QString m_token;
    QString m_error;
    QStringList m_host_names;
    QStringList m_origins;
    QByteArray m_openapi;
    std::unique_ptr<QTcpServer> m_listener;
    // Every connection open now, the oldest first.
    std::vector<RemoteConnection*> m_connections;
    std::map<QString, RemoteClientId> m_http_clients;
    RemoteClientId m_next_client = 1;
};
