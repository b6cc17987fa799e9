#pragma once

#include <QJsonObject>

#include "remote_request.h"

// What the server answers a request: an HTTP status and a JSON object, the same over HTTP and
// over the WebSocket.
struct RemoteReply {
    int status = 200;
    QJsonObject body;
};

// {"error": "...", "field": "hold_ms"} with the error's status; no field for the body as a whole.
inline RemoteReply ErrorReply(const RequestError& error) {
    QJsonObject body{{QStringLiteral("error"), error.message}};
    if (!error.field.isEmpty()) {
        body.insert(QStringLiteral("field"), error.field);
    }
    return {error.status, body};
}
