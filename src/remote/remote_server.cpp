#include "remote_server.h"

#include <QHttpServer>
#include <QHttpServerResponse>
#include <QJsonDocument>
#include <QWebSocket>

#include "client_gate.h"
#include "remote_events.h"
#include "remote_state.h"
#include "remote_token.h"
#include "station.h"

namespace {

const QString kApiPath = QStringLiteral("/api/v1");
const QString kWebSocketPath = QStringLiteral("/api/v1/ws");

// Whoever sends the request only reads: the rest change something.
QHttpServerRequest::Method MethodOf(RemoteAction action) {
    return action == RemoteAction::State ? QHttpServerRequest::Method::Get
                                         : QHttpServerRequest::Method::Post;
}

QHttpServerResponse Response(const RemoteReply& reply) {
    return QHttpServerResponse(reply.body,
                               static_cast<QHttpServerResponder::StatusCode>(reply.status));
}

QString ClientName(const QHostAddress& address) {
    return address.toString();
}

}  // namespace

RemoteServer::RemoteServer(Station& station, RemoteClock& clock, QObject* parent)
    : QObject(parent),
      m_station(station),
      m_driver(station, clock),
      m_rate(clock),
      m_failures(clock) {
    connect(&m_driver, &RemoteDriver::DrivingChanged, this, &RemoteServer::DrivingChanged);
    m_change_listener = m_station.TellChanges(
        [this](const StationChange& change) { Tell(ChangeEvent(change, m_station)); });
    connect(&m_driver, &RemoteDriver::CameraSelected, this, [this](int camera) {
        Tell({{QStringLiteral("event"), QStringLiteral("camera-selected")},
              {QStringLiteral("camera"), camera}});
        emit CameraSelected(camera);
    });
    connect(&m_driver, &RemoteDriver::MotionStarted, this,
            [this](int camera, const QString& motion) {
                Tell({{QStringLiteral("event"), QStringLiteral("motion-started")},
                      {QStringLiteral("camera"), camera},
                      {QStringLiteral("motion"), motion}});
            });
    connect(&m_driver, &RemoteDriver::MotionStopped, this, [this](int camera) {
        Tell({{QStringLiteral("event"), QStringLiteral("motion-stopped")},
              {QStringLiteral("camera"), camera}});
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
    auto http = std::make_unique<QHttpServer>();
    auto* gate = new ClientGate(kMostClients, http.get());
    if (!gate->listen(address, port)) {
        m_error = gate->errorString();
        return false;
    }
    for (const RemoteAction action :
         {RemoteAction::State, RemoteAction::Select, RemoteAction::Move, RemoteAction::Press,
          RemoteAction::Release, RemoteAction::Stop, RemoteAction::Preset, RemoteAction::Aux,
          RemoteAction::Menu, RemoteAction::Tally}) {
        http->route(
            kApiPath + QLatin1Char('/') + QLatin1String(RemoteActionName(action)),
            [this, action](const QHttpServerRequest& request) { return Answer(action, request); });
    }
    // Qt hands a connection to the WebSocket server only when a route took the upgrade request
    // and wrote nothing back; anything else asking there is told what the path is for.
    http->route(
        kWebSocketPath, [](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
            if (request.value(QByteArrayLiteral("Upgrade")).toLower() != "websocket") {
                responder.write(
                    QJsonDocument(QJsonObject{
                        {QStringLiteral("error"), QStringLiteral("a WebSocket is opened here")}}),
                    QHttpServerResponder::StatusCode::BadRequest);
            }
        });
    http->bind(gate);
    connect(http.get(), &QHttpServer::newWebSocketConnection, this, &RemoteServer::TakeWebSockets);
    connect(gate, &ClientGate::ClientsChanged, this, &RemoteServer::ClientsChanged);
    m_http = std::move(http);
    m_gate = gate;
    emit ClientsChanged();
    return true;
}

void RemoteServer::Stop() {
    m_driver.ReleaseAll();
    for (const auto& [socket, client] : m_sockets) {
        socket->disconnect(this);
        socket->close(QWebSocketProtocol::CloseCodeGoingAway, QStringLiteral("server turned off"));
        socket->deleteLater();
    }
    m_sockets.clear();
    m_gate = nullptr;
    m_http.reset();
    emit ClientsChanged();
}

quint16 RemoteServer::Port() const {
    return m_gate != nullptr ? m_gate->serverPort() : quint16{0};
}

QStringList RemoteServer::Clients() const {
    return m_gate != nullptr ? m_gate->Peers() : QStringList();
}

std::optional<RemoteReply> RemoteServer::Refusal(const QString& address, const QByteArray& token) {
    const std::chrono::milliseconds wait = m_failures.WaitFor(address);
    if (wait.count() > 0) {
        return RemoteReply{
            429,
            {{QStringLiteral("error"),
              QStringLiteral("too many wrong tokens; try again in %1 ms").arg(wait.count())}}};
    }
    if (!TokenMatches(token, m_token)) {
        m_failures.Failed(address);
        return RemoteReply{401,
                           {{QStringLiteral("error"), QStringLiteral("wrong or missing token")}}};
    }
    m_failures.Succeeded(address);
    return std::nullopt;
}

RemoteClientId RemoteServer::HttpClient(const QString& address) {
    const auto [entry, added] = m_http_clients.try_emplace(address, m_next_client);
    if (added) {
        ++m_next_client;
    }
    return entry->second;
}

QHttpServerResponse RemoteServer::Answer(RemoteAction action, const QHttpServerRequest& request) {
    const QString address = ClientName(request.remoteAddress());
    const QByteArray token =
        TokenOfRequest(request.value(QByteArrayLiteral("Authorization")),
                       request.query().queryItemValue(QStringLiteral("token")));
    if (const std::optional<RemoteReply> refusal = Refusal(address, token)) {
        return Response(*refusal);
    }
    if (request.method() != MethodOf(action)) {
        return Response({405,
                         {{QStringLiteral("error"),
                           QStringLiteral("%1 takes %2")
                               .arg(QLatin1String(RemoteActionName(action)),
                                    action == RemoteAction::State ? QStringLiteral("GET")
                                                                  : QStringLiteral("POST"))}}});
    }
    if (!m_rate.Admit(QStringLiteral("http ") + address)) {
        return Response({429,
                         {{QStringLiteral("error"),
                           QStringLiteral("over %1 commands a second").arg(kCommandsPerSecond)}}});
    }
    const ParsedRequest parsed = ParseRequest(action, request.body());
    if (const auto* error = std::get_if<RequestError>(&parsed)) {
        return Response(ErrorReply(*error));
    }
    return Response(m_driver.Run(std::get<RemoteRequest>(parsed), HttpClient(address)));
}

void RemoteServer::TakeWebSockets() {
    while (m_http && m_http->hasPendingWebSocketConnections()) {
        QWebSocket* socket = m_http->nextPendingWebSocketConnection().release();
        socket->setParent(this);
        const QString address = ClientName(socket->peerAddress());
        const QUrl url = socket->requestUrl();
        const QByteArray token =
            TokenOfRequest(socket->request().rawHeader(QByteArrayLiteral("Authorization")),
                           QUrlQuery(url).queryItemValue(QStringLiteral("token")));
        std::optional<RemoteReply> refusal;
        if (url.path() != kWebSocketPath) {
            refusal = RemoteReply{404, {}};
        } else {
            refusal = Refusal(address, token);
        }
        if (refusal) {
            socket->close(QWebSocketProtocol::CloseCodePolicyViolated,
                          QStringLiteral("%1 %2")
                              .arg(refusal->status)
                              .arg(refusal->body.value(QStringLiteral("error")).toString()));
            socket->deleteLater();
            continue;
        }
        const RemoteClientId client = m_next_client++;
        m_sockets.emplace(socket, client);
        socket->setMaxAllowedIncomingMessageSize(16 * kMaxRequestBody);
        connect(socket, &QWebSocket::textMessageReceived, this,
                [this, socket, client](const QString& message) {
                    Answer(socket, client, message.toUtf8());
                });
        connect(socket, &QWebSocket::disconnected, this, [this, socket] { Drop(socket); });
    }
}

void RemoteServer::Answer(QWebSocket* socket, RemoteClientId client, const QByteArray& message) {
    ParsedMessage parsed = ParseMessage(message);
    RemoteReply reply;
    if (!m_rate.Admit(QStringLiteral("ws %1").arg(client))) {
        reply = {429,
                 {{QStringLiteral("error"),
                   QStringLiteral("over %1 commands a second").arg(kCommandsPerSecond)}}};
    } else if (const auto* error = std::get_if<RequestError>(&parsed.request)) {
        reply = ErrorReply(*error);
    } else if (parsed.watch_wire) {
        // Asked of the connection, not of the station: every frame from now on, or none.
        WatchWireFor(socket, *parsed.watch_wire);
        reply = {200, {{QStringLiteral("watching_wire"), *parsed.watch_wire}}};
    } else {
        reply = m_driver.Run(std::get<RemoteRequest>(parsed.request), client);
    }
    const QJsonObject answer{{QStringLiteral("id"), parsed.id},
                             {QStringLiteral("status"), reply.status},
                             {QStringLiteral("reply"), reply.body}};
    socket->sendTextMessage(
        QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Compact)));
}

void RemoteServer::Tell(const QJsonObject& event) {
    const QString text = QString::fromUtf8(QJsonDocument(event).toJson(QJsonDocument::Compact));
    for (const auto& [socket, client] : m_sockets) {
        socket->sendTextMessage(text);
    }
}

void RemoteServer::WatchWireFor(QWebSocket* socket, bool watch) {
    const auto watching = m_wire_watchers.find(socket);
    if (watching != m_wire_watchers.end()) {
        m_station.StopWatchingWire(watching->second);
        m_wire_watchers.erase(watching);
    }
    if (watch) {
        m_wire_watchers.emplace(socket, m_station.WatchWire([this, socket](const WireEvent& event) {
            const QJsonObject frame = FrameEvent(event, m_station.settings.PelcoPAddressBase);
            socket->sendTextMessage(
                QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact)));
        }));
    }
}

void RemoteServer::Drop(QWebSocket* socket) {
    WatchWireFor(socket, false);
    const auto found = m_sockets.find(socket);
    if (found == m_sockets.end()) {
        return;
    }
    const RemoteClientId client = found->second;
    m_sockets.erase(found);
    m_rate.Forget(QStringLiteral("ws %1").arg(client));
    socket->deleteLater();
    // A client gone with a motion held is the button whose "up" will never come.
    m_driver.ReleaseClient(client);
    // The gate does not hear a WebSocket's connection close.
    emit ClientsChanged();
}
