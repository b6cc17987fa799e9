#pragma once

#include <cstdint>
#include <variant>

#include <QByteArray>
#include <QString>
#include <QUrl>

#include "command/camera_command.h"
#include "links/route.h"
#include "protocol/wire_frame.h"

// What a message is to a camera's motion, as its owner knew when it made it; no link, queue or
// monitor ever decodes the bytes to learn it again.
enum class MessageKind : std::uint8_t {
    Stop,    // all or part of a stop: goes first, and clears what would move the camera
    Motion,  // all or part of a drive: the camera moves until a stop
    Other,   // a preset, an AUX switch, the menu, a query ...
};

// How a request reaches its camera beyond its address: the user name and password for HTTP
// Digest, offered when the camera asks for it, and the certificate a camera is pinned to
// ("SHA256:AB:CD:…"; empty: only certificates the system trusts).
struct HttpAccess {
    QString user;
    QString password;
    QString pin;

    bool operator==(const HttpAccess&) const = default;
};

// A request for a transport that answers each one (HTTP): where it goes, what it is called in
// the monitor, and its body.
struct HttpRequest {
    QUrl url;
    QString operation;
    QByteArray body;
    // What the monitor shows after the operation's name ("pan 0.50 tilt 0.00"); may be empty.
    QString detail;
    HttpAccess access;

    bool operator==(const HttpRequest&) const = default;
};

// What came back for a request: the HTTP status and body when the camera answered, else the
// transport's reason (refused connection, a certificate that does not match its pin, a redirect
// not followed, a reply too large ...), with timed_out set when no answer came in time.
struct HttpReply {
    int http_status = 0;
    QByteArray body;
    QString transport_error;
    bool timed_out = false;
};

// What a message carries: a frame of bytes for the serial line, UDP and TCP, a request, or a
// command whole: for a camera a site owns, which the site encodes for the camera's own line, and
// for a camera whose session makes its requests itself (codec_session.h).
using Payload = std::variant<WireFrame, HttpRequest, CameraCommand>;

// One message on its way to a camera: for which camera, on which route, what it is, and the
// bytes or request itself. The id tells its result apart from every other message's.
struct OutgoingMessage {
    std::uint64_t id = 0;
    int camera = 0;
    Route route;
    MessageKind kind = MessageKind::Other;
    // Whether it turns the head or the lens though it holds no motion (a preset recall, a
    // pattern): a stop clears it from a queue all the same.
    bool moves_axes = false;
    // Which message of its command it is (a VISCA drive is a pan-tilt, a zoom and a focus
    // message): a newer drive's part takes the place of the same part still queued.
    std::uint8_t part = 0;
    Payload payload;

    const WireFrame* Frame() const { return std::get_if<WireFrame>(&payload); }
    const CameraCommand* Command() const { return std::get_if<CameraCommand>(&payload); }
    // Whether a stop for its camera takes it out of a queue: it would start an axis after the stop.
    bool MovesCamera() const { return kind == MessageKind::Motion || moves_axes; }
};
