#pragma once

#include <map>
#include <memory>
#include <set>
#include <tuple>

#include <QObject>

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
class HttpLink final : public QObject, public Transport {
    Q_OBJECT

public:
    // A camera that has not answered in this time has timed out.
    static constexpr std::chrono::milliseconds kAnswerTime{3000};

    // The link of HTTP or of HTTPS, as the transport table names it.
    explicit HttpLink(TransportKind kind);
    ~HttpLink() override;

    TransportKind Kind() const override { return m_kind; }
    // Frames are refused: every message here is a request.
    SendResult Send(const OutgoingMessage& message) override;
    void Request(const OutgoingMessage& message,
                 std::function<void(const HttpReply&)> answered) override;
    // "http 10.0.0.20:80", "https cam.local"
    QString NameFor(const Endpoint& endpoint) const override;

private:
    using AccessKey = std::tuple<QString, QString, QString>;
    OnvifPoster& PosterFor(const HttpAccess& access);

    TransportKind m_kind;
    std::map<AccessKey, std::unique_ptr<OnvifPoster>> m_posters;
    // Endpoints whose last request got no answer, told already.
    std::set<Endpoint> m_down;
    // Cleared first on destruction: replies aborted then answer nobody.
    std::shared_ptr<bool> m_open = std::make_shared<bool>(true);
};
