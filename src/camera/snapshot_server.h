#pragma once

#include <QHostAddress>
#include <QHttpServer>
#include <QString>

class CameraBus;
class QHttpServerRequest;
class QHttpServerResponse;

// The cameras' snapshots over HTTP, as PTZ cameras serve theirs: GET /snapshot.jpg is a JPEG of
// the first camera's view at that moment, /snapshot.jpg?address=N camera N's; an address with no
// camera is 404.
class SnapshotServer {
public:
    explicit SnapshotServer(CameraBus& bus);

    // Empty when listening, else why not.
    QString Listen(const QHostAddress& address, quint16 port);
    quint16 Port() const { return m_port; }
    // Where camera N's snapshot is fetched from: "http://127.0.0.1:8080/snapshot.jpg?address=3".
    QString UrlFor(int address) const;

private:
    CameraBus& m_bus;
    QHttpServer m_server;
    QHostAddress m_address;
    quint16 m_port = 0;
};

// The answer to a request for a snapshot of the camera at the address (the bus's first camera
// for 0), the cameras moved on to the present first: the JPEG, or 404 for no such camera. Every
// server of a virtual camera that serves snapshots answers with this.
QHttpServerResponse SnapshotReply(CameraBus& bus, int address);
