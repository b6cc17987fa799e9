#include "remote_server.h"

#include <algorithm>

#include <QFile>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>

#include "browser_guard.h"
#include "remote_events.h"
#include "remote_state.h"
#include "remote_token.h"
#include "station.h"

namespace {

const QByteArray kApiPath = QByteArrayLiteral("/api/v1/");
const QByteArray kWebSocketPath = QByteArrayLiteral("/api/v1/ws");
const QByteArray kOpenApiPath = QByteArrayLiteral("/api/v1/openapi.json");

QByteArray Json(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

RemoteReply Refused(int status, const QString& message) {
    return {status, {{QStringLiteral("error"), message}}};
}

// The routes of commands, each with the one method it takes: whoever only reads GETs, the rest
// POST.
std::optional<RemoteAction> ActionAt(const QByteArray& name) {
    const std::optional<RemoteAction> action = RemoteActionNamed(QString::fromLatin1(name));
    return action == RemoteAction::Presets ? std::nullopt : action;
}

// "/api/v1/cameras/3/presets": the camera, 0 for a number out of range; nothing for another path.
std::optional<int> PresetsCamera(const QByteArray& path) {
    const QByteArray prefix = kApiPath + "cameras/";
    if (!path.startsWith(prefix) || !path.endsWith("/presets")) {
        return std::nullopt;
    }
    const QByteArray number = path.mid(prefix.size(), path.size() - prefix.size() - 8);
    bool ok = false;
    const int camera = number.toInt(&ok);
    if (!ok || number.isEmpty() || number.startsWith('+') || number.startsWith('-')) {
        return std::nullopt;
    }
    return camera >= 1 && camera <= kHighestDeviceAddress ? camera : 0;
}

}  // namespace

RemoteServer::RemoteServer(Station& station, RemoteClock& clock, QObject* parent)
    : QObject(parent),
      m_station(station),
      m_clock(clock),
      m_driver(station, clock),
      m_rate(clock),
      m_guesses(clock) {
    QFile openapi(QStringLiteral(":/remote/openapi.json"));
    if (openapi.open(QIODevice::ReadOnly)) {
        m_openapi = openapi.readAll();
    }
    connect(&m_driver, &RemoteDriver::DrivingChanged, this, &RemoteServer::DrivingChanged);
    m_change_listener = m_station.TellChanges(
        [this](const StationChange& change) { Tell(ChangeEvent(change, m_station)); });
    connect(&m_driver, &RemoteDriver::CameraSelected, this, [this](int camera) {
        Tell(CameraEvent("camera-selected", camera));
        emit CameraSelected(camera);
    });
    connect(&m_driver, &RemoteDriver::MotionStarted, this,
            [this](int camera, const QString& motion) {
                QJsonObject event = CameraEvent("motion-started", camera);
                event.insert(QStringLiteral("motion"), motion);
                Tell(event);
            });
    connect(&m_driver, &RemoteDriver::MotionStopped, this,
            [this](int camera) { Tell(CameraEvent("motion-stopped", camera)); });
    connect(&m_driver, &RemoteDriver::PresetsChanged, this,
            [this](int camera) { Tell(CameraEvent("presets-changed", camera)); });
    connect(&m_driver, &RemoteDriver::SpeedChanged, this, [this](int speed) {
        Tell(
            {{QStringLiteral("event"), QStringLiteral("speed")}, {QStringLiteral("speed"), speed}});
        emit SpeedChanged(speed);
    });
}

RemoteServer::~RemoteServer() {
    blockSignals(true);
    m_station.StopTellingChanges(m_change_listener);
    Stop();
}

bool RemoteServer::Start(const QHostAddress& address, quint16 port, const QString& token) {
    Stop();
    m_token = token;
    m_error.clear();
    auto listener = std::make_unique<QTcpServer>();
    if (!listener->listen(address, port)) {
        m_error = listener->errorString();
        return false;
    }
    connect(listener.get(), &QTcpServer::newConnection, this, &RemoteServer::Accept);
    m_listener = std::move(listener);
    emit ClientsChanged();
    return true;
}

void RemoteServer::Stop() {
    m_driver.ReleaseAll();
    m_listener.reset();
    const std::vector<RemoteConnection*> connections = std::exchange(m_connections, {});
    for (RemoteConnection* connection : connections) {
        WatchWireFor(connection, false);
        connection->disconnect(this);
        if (connection->IsWebSocket()) {
            connection->CloseWebSocket(CloseCode::GoingAway, QStringLiteral("server turned off"));
        } else {
            connection->Abort();
        }
        connection->deleteLater();
    }
    m_http_clients.clear();
    emit ClientsChanged();
}

void RemoteServer::Allow(const QStringList& host_names, const QStringList& origins) {
    m_host_names = host_names;
    m_origins = origins;
}

quint16 RemoteServer::Port() const {
    return m_listener ? m_listener->serverPort() : quint16{0};
}

QStringList RemoteServer::Clients() const {
    QStringList peers;
    for (const RemoteConnection* connection : m_connections) {
        if (connection->Authenticated() && !connection->IsClosing()) {
            peers << connection->Peer();
        }
    }
    peers.sort();
    return peers;
}

int RemoteServer::Strangers() const {
    return static_cast<int>(std::count_if(
        m_connections.begin(), m_connections.end(),
        [](const RemoteConnection* connection) { return !connection->Authenticated(); }));
}

int RemoteServer::Authenticated() const {
    return static_cast<int>(m_connections.size()) - Strangers();
}

void RemoteServer::Accept() {
    while (m_listener && m_listener->hasPendingConnections()) {
        QTcpSocket* socket = m_listener->nextPendingConnection();
        // Strangers have a few places of their own: the newest takes the place of the one that
        // waited longest, and never one of a client with the token.
        if (Strangers() >= kMostStrangers) {
            const auto oldest = std::find_if(
                m_connections.begin(), m_connections.end(),
                [](const RemoteConnection* connection) { return !connection->Authenticated(); });
            (*oldest)->Abort();
        }
        auto* connection = new RemoteConnection(socket, m_clock, *this, m_next_client++, this);
        m_connections.push_back(connection);
        connection->Start();
    }
}

void RemoteServer::HandleClosing(RemoteConnection& connection) {
    if (connection.IsWebSocket()) {
        // A client that sent its Close, or broke the protocol, sends no "up" any more.
        m_driver.ReleaseClient(connection.Id());
    }
}

void RemoteServer::HandleClosed(RemoteConnection& connection) {
    const auto found = std::find(m_connections.begin(), m_connections.end(), &connection);
    if (found == m_connections.end()) {
        return;
    }
    m_connections.erase(found);
    WatchWireFor(&connection, false);
    connection.deleteLater();
    if (connection.IsWebSocket()) {
        m_rate.Forget(connection.RateName());
        // A client gone with a motion held is the button whose "up" will never come.
        m_driver.ReleaseClient(connection.Id());
    }
    if (connection.Authenticated()) {
        emit ClientsChanged();
    }
}

void RemoteServer::HandleRequest(RemoteConnection& connection, IncomingRequest request) {
    const auto refuse = [&connection](const RemoteReply& reply, bool close) {
        connection.Reply(reply.status, Json(reply.body), close);
    };
    // What a browser sends for a page that is not the operator's: under another name (a page
    // of another site pointed at this machine), or from a page of another origin.
    if (!request.HasHeader("host")) {
        refuse(Refused(400, QStringLiteral("the request has no Host")), true);
        return;
    }
    if (!HostAllowed(request.Header("host"), connection.LocalAddress(), Port(), m_host_names)) {
        refuse(Refused(421, QStringLiteral("this server is not reached by the name %1; the "
                                           "operator may list it in the remote control window")
                                .arg(QString::fromLatin1(request.Header("host")).left(64))),
               true);
        return;
    }
    if (!OriginAllowed(request.Header("origin"), m_origins)) {
        refuse(Refused(403, QStringLiteral("requests from the page %1 are not taken; the operator "
                                           "may list it in the remote control window")
                                .arg(QString::fromLatin1(request.Header("origin")).left(64))),
               true);
        return;
    }
    if (request.path == kOpenApiPath) {
        if (request.method != "GET") {
            connection.Reply(405, Json(Refused(405, QStringLiteral("openapi.json takes GET")).body),
                             false, {}, "Allow: GET\r\n");
        } else {
            connection.Reply(200, m_openapi, false);
        }
        return;
    }
    const QByteArray token =
        TokenOfRequest(request.Header("authorization"),
                       QUrlQuery(QString::fromLatin1(request.query))
                           .queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded));
    if (!TokenMatches(token, m_token)) {
        // Only the connection that guessed waits, longer at each guess and once guesses come
        // thick from anywhere; a request with the right token never does.
        const std::chrono::milliseconds wait = m_guesses.Failed(connection.WrongTokens());
        connection.CountWrongToken();
        connection.Reply(401, Json(Refused(401, QStringLiteral("wrong or missing token")).body),
                         false, wait);
        return;
    }
    if (!connection.Authenticated()) {
        if (Authenticated() >= kMostClients) {
            refuse(Refused(503, QStringLiteral("too many clients: at most %1").arg(kMostClients)),
                   true);
            return;
        }
        connection.SetAuthenticated();
        emit ClientsChanged();
    }
    QByteArray extra_headers;
    const std::optional<RemoteReply> reply = Route(connection, request, extra_headers);
    if (reply) {
        connection.Reply(reply->status, Json(reply->body), false, {}, extra_headers);
    }
}

std::optional<RemoteReply> RemoteServer::Route(RemoteConnection& connection,
                                               const IncomingRequest& request,
                                               QByteArray& extra_headers) {
    const QString& address = connection.PeerName();
    if (request.path == kWebSocketPath) {
        return OpenWebSocket(connection, request);
    }
    const auto wrong_method = [&](const char* method) {
        extra_headers = QByteArray("Allow: ") + method + "\r\n";
        return Refused(405, QStringLiteral("%1 takes %2")
                                .arg(QString::fromLatin1(request.path), QLatin1String(method)));
    };
    if (const std::optional<int> camera = PresetsCamera(request.path)) {
        if (*camera == 0) {
            return Refused(
                404,
                QStringLiteral("no camera there: cameras are 1 to %1").arg(kHighestDeviceAddress));
        }
        if (request.method != "GET" && request.method != "PUT") {
            return wrong_method("GET, PUT");
        }
        return Command(RemoteAction::Presets, camera, request, connection.RateName(), address);
    }
    const std::optional<RemoteAction> action = request.path.startsWith(kApiPath)
                                                   ? ActionAt(request.path.mid(kApiPath.size()))
                                                   : std::nullopt;
    if (!action) {
        return Refused(404, QStringLiteral("no route %1: see /api/v1/openapi.json")
                                .arg(QString::fromLatin1(request.path.left(128))));
    }
    const char* method = *action == RemoteAction::State ? "GET" : "POST";
    if (request.method != method) {
        return wrong_method(method);
    }
    return Command(*action, std::nullopt, request, connection.RateName(), address);
}

RemoteReply RemoteServer::Command(RemoteAction action, std::optional<int> path_camera,
                                  const IncomingRequest& request, const QString& rate_name,
                                  const QString& address) {
    if (!m_rate.Admit(rate_name)) {
        return Refused(429, QStringLiteral("over %1 commands a second").arg(kCommandsPerSecond));
    }
    ParsedRequest parsed = ParseRequest(action, request.body);
    if (const auto* error = std::get_if<RequestError>(&parsed)) {
        return ErrorReply(*error);
    }
    RemoteRequest command = std::get<RemoteRequest>(std::move(parsed));
    if (path_camera) {
        // The camera is the path's; a body names only the presets, and only to PUT them.
        const bool put = request.method == "PUT";
        if (command.camera) {
            return ErrorReply(
                {400, QStringLiteral("camera"), QStringLiteral("the camera is in the path")});
        }
        if (put != command.preset_names.has_value()) {
            return ErrorReply({400, QStringLiteral("presets"),
                               put ? QStringLiteral("presets is required")
                                   : QStringLiteral("GET takes no body")});
        }
        command.camera = path_camera;
    }
    return m_driver.Run(command, HttpClient(address));
}

std::optional<RemoteReply> RemoteServer::OpenWebSocket(RemoteConnection& connection,
                                                       const IncomingRequest& request) {
    if (!request.Header("upgrade").toLower().contains("websocket")) {
        return Refused(400, QStringLiteral("a WebSocket is opened here"));
    }
    if (request.method != "GET" || !request.Header("connection").toLower().contains("upgrade") ||
        !IsWebSocketKey(request.Header("sec-websocket-key"))) {
        return Refused(400, QStringLiteral("not a WebSocket handshake"));
    }
    if (request.Header("sec-websocket-version") != "13") {
        connection.Reply(
            426, Json(Refused(426, QStringLiteral("WebSocket version 13 is spoken here")).body),
            true, {}, "Sec-WebSocket-Version: 13\r\n");
        return std::nullopt;
    }
    connection.Upgrade(WebSocketAccept(request.Header("sec-websocket-key")));
    return std::nullopt;
}

RemoteClientId RemoteServer::HttpClient(const QString& address) {
    const auto [entry, added] = m_http_clients.try_emplace(address, m_next_client);
    if (added) {
        ++m_next_client;
    }
    return entry->second;
}

void RemoteServer::HandleMessage(RemoteConnection& connection, const WebSocketEvent& message) {
    ParsedMessage parsed = ParseMessage(message.payload);
    RemoteReply reply;
    if (!m_rate.Admit(connection.RateName())) {
        reply = Refused(429, QStringLiteral("over %1 commands a second").arg(kCommandsPerSecond));
    } else if (message.kind == WebSocketEvent::Kind::Binary) {
        reply = Refused(400, QStringLiteral("commands are text messages"));
    } else if (const auto* error = std::get_if<RequestError>(&parsed.request)) {
        reply = ErrorReply(*error);
    } else if (parsed.watch_wire) {
        // Asked of the connection, not of the station: every frame from now on, or none.
        WatchWireFor(&connection, *parsed.watch_wire);
        reply = {200, {{QStringLiteral("watching_wire"), *parsed.watch_wire}}};
    } else {
        reply = m_driver.Run(std::get<RemoteRequest>(parsed.request), connection.Id());
    }
    const QJsonObject answer{{QStringLiteral("id"), parsed.id},
                             {QStringLiteral("status"), reply.status},
                             {QStringLiteral("reply"), reply.body}};
    connection.SendFrame(TextFrame(Json(answer)));
}

QJsonObject RemoteServer::CameraEvent(const char* event, int camera) const {
    return {{QStringLiteral("event"), QLatin1String(event)},
            {QStringLiteral("camera"), camera},
            {QStringLiteral("name"), m_station.Cameras().NameOf(camera)}};
}

void RemoteServer::Tell(const QJsonObject& event) {
    const QByteArray frame = TextFrame(Json(event));
    // A copy: a client dropped for not reading leaves the list meanwhile.
    const std::vector<RemoteConnection*> connections = m_connections;
    for (RemoteConnection* connection : connections) {
        if (connection->IsWebSocket()) {
            connection->SendFrame(frame);
        }
    }
}

void RemoteServer::WatchWireFor(RemoteConnection* connection, bool watch) {
    const auto watching = m_wire_watchers.find(connection);
    if (watching != m_wire_watchers.end()) {
        m_station.StopWatchingWire(watching->second);
        m_wire_watchers.erase(watching);
    }
    if (watch) {
        m_wire_watchers.emplace(
            connection, m_station.WatchWire([this, connection](const WireEvent& event) {
                connection->SendFrame(
                    TextFrame(Json(FrameEvent(event, m_station.settings.PelcoPAddressBase))));
            }));
    }
}
