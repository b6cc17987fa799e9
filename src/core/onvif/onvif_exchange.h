#pragma once

#include <functional>

#include <QByteArray>
#include <QString>
#include <QUrl>

// One SOAP request to a camera's service: where it goes, the operation's name (for the monitor
// and the wire log), and the envelope.
struct OnvifRequest {
    QUrl url;
    QString operation;
    QByteArray body;
};

// What came back for a request: the HTTP status and body when the camera answered, else the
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
using OnvifPost = std::function<void(const OnvifRequest&, std::function<void(const OnvifAnswer&)>)>;

// How an exchange with the camera ended.
struct OnvifResult {
    enum class Kind { Done, Refused, TimedOut, LinkFailed };
    Kind kind = Kind::Done;
    // Why, for the operator: the camera's fault, or the link's reason.
    QString reason;

    static OnvifResult Success() { return {}; }
    static OnvifResult RefusedBecause(QString why) { return {Kind::Refused, std::move(why)}; }
    static OnvifResult Failed(QString why) { return {Kind::LinkFailed, std::move(why)}; }
    static OnvifResult NoAnswer() {
        return {Kind::TimedOut, QStringLiteral("the camera did not answer in time")};
    }
    bool IsDone() const { return kind == Kind::Done; }
    // "done", "refused: REASON", "timed out", "link failed: REASON".
    QString Text() const;
};

using OnvifResultHandler = std::function<void(const OnvifResult&)>;
