#pragma once

#include <functional>

#include <QByteArray>
#include <QString>

#include "exchange/exchange_result.h"
#include "exchange/outgoing_message.h"

// What came back for a request (an HttpRequest of the camera exchanges: where it goes, the
// operation's name, the envelope), as every HTTP transport answers.
using OnvifAnswer = HttpReply;

// Carries a request to the camera and calls back once with its answer, from the event loop
// (never from inside the call). The session owns no socket; whoever owns the transport posts.
using OnvifPost = std::function<void(const HttpRequest&, std::function<void(const OnvifAnswer&)>)>;

// How an exchange with the camera ended, as every camera exchange ends (Done, Refused with the
// camera's reason, TimedOut, LinkFailed with the link's, Dropped when a stop overtook it).
using OnvifResultHandler = std::function<void(const ExchangeResult&)>;
