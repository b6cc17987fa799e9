#include "links/http_link.h"

#include "links/transport_table.h"
#include "onvif/onvif_poster.h"
#include "wire/wire_event.h"

// The posters, one per way of logging in, on the link's thread.
class HttpLink::Requester final : public QObject {
public:
    void Post(const HttpRequest& request, std::function<void(const HttpReply&)> done) {
        PosterFor(request.access).Post(request, std::move(done));
    }

private:
    using AccessKey = std::tuple<QString, QString, QString>;

    OnvifPoster& PosterFor(const HttpAccess& access) {
        const AccessKey key{access.user, access.password, access.pin};
        std::unique_ptr<OnvifPoster>& poster = m_posters[key];
        if (!poster) {
            OnvifPoster::Options options;
            options.credentials = {access.user, access.password};
            options.pin = CertificatePin::Parse(access.pin);
            options.timeout = kAnswerTime;
            poster = std::make_unique<OnvifPoster>(options);
        }
        return *poster;
    }

    std::map<AccessKey, std::unique_ptr<OnvifPoster>> m_posters;
};

HttpLink::HttpLink(TransportKind kind) : m_kind(kind) {
    m_thread.setObjectName(QStringLiteral("%1 link").arg(QLatin1String(TransportFor(kind).key)));
    m_requester = new Requester;
    m_requester->moveToThread(&m_thread);
    m_thread.start();
}

HttpLink::~HttpLink() {
    *m_open = false;
    // The posters (and the replies they wait for) go on their own thread, then the thread.
    QMetaObject::invokeMethod(
        m_requester, [requester = m_requester] { delete requester; }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

Transport::SendResult HttpLink::Send(const OutgoingMessage& /*message*/) {
    return {Taken::Refused, QStringLiteral("an HTTP camera takes requests, not frames")};
}

void HttpLink::Request(const OutgoingMessage& message,
                       std::function<void(const HttpReply&)> answered) {
    const auto* request = std::get_if<HttpRequest>(&message.payload);
    if (request == nullptr) {
        Transport::Request(message, std::move(answered));
        return;
    }
    std::weak_ptr<bool> open = m_open;
    // Back on this link's thread with the answer; nothing once the link is gone.
    auto back = [this, open, to = message.route.endpoint,
                 answered = std::move(answered)](const HttpReply& answer) {
        QMetaObject::invokeMethod(
            this,
            [this, open, to, answered, answer] {
                const std::shared_ptr<bool> still = open.lock();
                if (still && *still) {
                    Answered(to, answer, answered);
                }
            },
            Qt::QueuedConnection);
    };
    QMetaObject::invokeMethod(
        m_requester,
        [requester = m_requester, request = *request, back = std::move(back)]() mutable {
            requester->Post(request, std::move(back));
        },
        Qt::QueuedConnection);
}

void HttpLink::Answered(const Endpoint& to, const HttpReply& answer,
                        const std::function<void(const HttpReply&)>& answered) {
    if (answer.transport_error.isEmpty()) {
        m_down.erase(to);
    } else if (m_down.insert(to).second) {
        ReportError({LinkError::Kind::ConnectFailed,
                     QStringLiteral("%1: %2").arg(NameFor(to), answer.transport_error)});
    }
    answered(answer);
}

QString HttpLink::NameFor(const Endpoint& endpoint) const {
    return HttpLinkName(QLatin1String(TransportFor(m_kind).key), endpoint.host, endpoint.port);
}
