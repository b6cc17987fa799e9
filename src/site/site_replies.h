#pragma once

#include <optional>
#include <variant>

#include <QByteArray>
#include <QString>

#include "intent.h"

// The site's answer to one intent, on the desk's reply topic:
//   {"session":...,"seq":12,"result":"done"}
//   {"session":...,"seq":12,"result":"refused","reason":"Camera 5 is controlled by bravo",
//    "holder":"bravo"}
struct IntentReply {
    IntentStamp stamp;
    bool done = false;
    // Why it was refused, in the operator's words.
    QString reason;
    // Who holds the camera, when the lock refused it.
    QString holder;
};

// What the site tells a desk unasked, on its reply topic, or every desk on the site's notice
// topic: {"notice":"taken","camera":5,"by":"chief","text":"Camera 5 was taken over by chief"}.
// Kinds: "taken", "idle", "admin", "lease", "broker", "message" (an operator message from the
// cameras' links).
struct SiteNotice {
    QString kind;
    std::optional<int> camera;
    QString by;
    QString text;
};

QByteArray ReplyJson(const IntentReply& reply);
QByteArray NoticeJson(const SiteNotice& notice);

// A message on a desk's reply topic: a reply, a notice, or why it is neither.
std::variant<IntentReply, SiteNotice, QString> ParseDeskMessage(const QByteArray& message);
