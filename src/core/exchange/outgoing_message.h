#pragma once

#include <cstdint>
#include <variant>

#include <QByteArray>
#include <QString>
#include <QUrl>

#include "links/route.h"
#include "protocol/wire_frame.h"

// What a message is to a camera's motion, as its owner knew when it made it; no link, queue or
// monitor ever decodes the bytes to learn it again.
enum class MessageKind : std::uint8_t {
    Stop,    // all or part of a stop: goes first, and clears what would move the camera
    Motion,  // all or part of a drive: the camera moves until a stop
    Other,   // a preset, an AUX switch, the menu, a query ...
};

// A request for a transport that answers each one (HTTP): where it goes, what it is called in
// the monitor, and its body.
struct HttpRequest {
    QUrl url;
    QString operation;
    QByteArray body;

    bool operator==(const HttpRequest&) const = default;
};

// What a message carries: a frame of bytes for the serial line, UDP and TCP, or a request.
using Payload = std::variant<WireFrame, HttpRequest>;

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
    // Whether a stop for its camera takes it out of a queue: it would start an axis after the stop.
    bool MovesCamera() const { return kind == MessageKind::Motion || moves_axes; }
};
