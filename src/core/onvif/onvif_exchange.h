#pragma once

#include <functional>

#include <QByteArray>
#include <QString>

#include "exchange/exchange_result.h"
#include "exchange/outgoing_message.h"

// What came back for a request (an HttpRequest of the camera exchanges: where it goes, the
// operation's name, the envelope): the HTTP status and body when the camera answered, else the
// transport's reason (refused connection, a certificate that does not match its pin, a redirect
// not followed, a reply too large ...), with timed_out set when no answer came in time.
struct OnvifAnswer {
    int http_status = 0;
    QByteArray body;
    QString transport_error;
    bool timed_out = false;
};

// Carries a request to the camera and calls back once with its answer, from the event loop
// (never from inside the call). The session owns no socket; whoever owns the transport posts.
using OnvifPost = std::function<void(const HttpRequest&, std::function<void(const OnvifAnswer&)>)>;

// How an exchange with the camera ended, as every camera exchange ends (Done, Refused with the
// camera's reason, TimedOut, LinkFailed with the link's, Dropped when a stop overtook it).
using OnvifResultHandler = std::function<void(const ExchangeResult&)>;
