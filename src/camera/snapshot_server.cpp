/*
 * Serves a camera's view as a JPEG over HTTP. The route set up in the constructor checks the
 * address asked for and leaves the rest to SnapshotReply; Listen must succeed before UrlFor gives
 * a link that can be fetched.
 */
#include "snapshot_server.h"

#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QUrlQuery>

#include "camera_bus.h"
#include "camera_snapshot.h"

QHttpServerResponse SnapshotReply(CameraBus& bus, int address) {
    const std::vector<int> addresses = bus.Addresses();
    const int shown = address == 0 && !addresses.empty() ? addresses.front() : address;
    bus.Tick();
    const CameraModel* camera = bus.Camera(shown);
    if (camera == nullptr) {
        return QHttpServerResponse(QHttpServerResponse::StatusCode::NotFound);
    }
    return QHttpServerResponse(QByteArrayLiteral("image/jpeg"), CameraSnapshot(*camera, shown));
}

SnapshotServer::SnapshotServer(CameraBus& bus) : m_bus(bus) {
    m_server.route(QStringLiteral("/snapshot.jpg"), [this](const QHttpServerRequest& request) {
        const QString asked = QUrlQuery(request.url()).queryItemValue(QStringLiteral("address"));
        bool number = false;
        const int address = asked.isEmpty() ? 0 : asked.toInt(&number);
        // 0 stands for no address given, so an explicit 0 is refused like a negative or a word:
        // address=0 and address=abc get 404, while an empty address= means the first camera.
        if (!asked.isEmpty() && (!number || address < 1)) {
            return QHttpServerResponse(QHttpServerResponse::StatusCode::NotFound);
        }
        return SnapshotReply(m_bus, address);
    });
}

QString SnapshotServer::Listen(const QHostAddress& address, quint16 port) {
    m_port = m_server.listen(address, port);
    // listen returns the port bound, or 0 on failure; when port 0 is asked for, the system picks
    // one and m_port holds its choice.
    if (m_port == 0) {
        return QStringLiteral("cannot serve snapshots on %1:%2").arg(address.toString()).arg(port);
    }
    m_address = address;
    return {};
}

QString SnapshotServer::UrlFor(int address) const {
    const QHostAddress shown = m_address == QHostAddress(QHostAddress::AnyIPv4)
                                   ? QHostAddress(QHostAddress::LocalHost)
                                   : m_address;
    return QStringLiteral("http://%1:%2/snapshot.jpg?address=%3")
        .arg(shown.toString())
        .arg(m_port)
        .arg(address);
}
