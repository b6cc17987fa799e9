#include "links/http_link.h"

#include "links/transport_table.h"
#include "onvif/onvif_poster.h"
#include "wire/wire_event.h"

HttpLink::HttpLink(TransportKind kind) : m_kind(kind) {}

HttpLink::~HttpLink() {
    *m_open = false;
    m_posters.clear();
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
    PosterFor(request->access)
        .Post(*request, [this, open, to = message.route.endpoint,
                         answered = std::move(answered)](const HttpReply& answer) {
            const std::shared_ptr<bool> still = open.lock();
            if (!still || !*still) {
                return;
            }
            if (answer.transport_error.isEmpty()) {
                m_down.erase(to);
            } else if (m_down.insert(to).second) {
                ReportError({LinkError::Kind::ConnectFailed,
                             QStringLiteral("%1: %2").arg(NameFor(to), answer.transport_error)});
            }
            answered(answer);
        });
}

QString HttpLink::NameFor(const Endpoint& endpoint) const {
    return HttpLinkName(QLatin1String(TransportFor(m_kind).key), endpoint.host, endpoint.port);
}

OnvifPoster& HttpLink::PosterFor(const HttpAccess& access) {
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
