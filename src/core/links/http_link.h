#pragma once

#include <map>
#include <memory>
#include <set>
#include <tuple>

#include <QObject>
#include <QThread>

#include "links/transport.h"

class OnvifPoster;

// The request link: each message is an HTTP (or HTTPS) request to the URL it carries, answered
// once (transport.h). HTTP Digest is offered when the camera asks for it, a certificate the system
// does not trust is taken only when it matches the request's pin (its fingerprint is in the
// refusal, for the operator to pin), no redirect is followed and no reply larger than 1 MiB is
// read. One connection pool per way of logging in, so that one camera's credentials never reach
// another. A request that gets no answer (a refused connection, a certificate not taken, no
// answer in time) is reported as a link error once per outage of its endpoint, with the reason:
// a certificate's refusal names its fingerprint, for the operator to pin.
//
// The requests are made and their answers read on a thread of the link's own: Qt's network
// access starts each request from its thread's event loop, and the window's thread, busy painting
// the key just pressed, must not stand between a press and its request. The answers come back to
// the link's own thread, the window's.
class HttpLink final : public QObject, public Transport {
    Q_OBJECT

public:
    // A camera that has not answered in this time has timed out.
    static constexpr std::chrono::milliseconds kAnswerTime{3000};

    // The link of HTTP or of HTTPS, as the transport table names it.
    explicit HttpLink(TransportKind kind);
    ~HttpLink() override;
    HttpLink(const HttpLink&) = delete;
    HttpLink& operator=(const HttpLink&) = delete;

    TransportKind Kind() const override { return m_kind; }
    // Frames are refused: every message here is a request.
    SendResult Send(const OutgoingMessage& message) override;
    void Request(const OutgoingMessage& message,
                 std::function<void(const HttpReply&)> answered) override;
    // "http 10.0.0.20:80", "https cam.local"
    QString NameFor(const Endpoint& endpoint) const override;

private:
    class Requester;

    void Answered(const Endpoint& to, const HttpReply& answer,
                  const std::function<void(const HttpReply&)>& answered);

    TransportKind m_kind;
    QThread m_thread;
    // Lives on m_thread.
    Requester* m_requester = nullptr;
    // Endpoints whose last request got no answer, told already.
    std::set<Endpoint> m_down;
    // Cleared first on destruction: answers on their way then find nobody.
    std::shared_ptr<bool> m_open = std::make_shared<bool>(true);
};
