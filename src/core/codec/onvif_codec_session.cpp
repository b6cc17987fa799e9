#include "codec/onvif_codec_session.h"

#include <QTimer>

#include "links/transport_table.h"
#include "onvif/soap_reply.h"

namespace {

QString StatusPhrase(int status) {
    switch (status) {
        case 200:
            return QStringLiteral("OK");
        case 400:
            return QStringLiteral("Bad Request");
        case 401:
            return QStringLiteral("Unauthorized");
        case 403:
            return QStringLiteral("Forbidden");
        case 404:
            return QStringLiteral("Not Found");
        case 405:
            return QStringLiteral("Method Not Allowed");
        case 500:
            return QStringLiteral("Internal Server Error");
        case 503:
            return QStringLiteral("Service Unavailable");
        default:
            return {};
    }
}

}  // namespace

ExchangeOutcome ExchangeOutcomeOf(const HttpReply& answer) {
    if (!answer.transport_error.isEmpty()) {
        return {answer.transport_error, false};
    }
    // Only a reply that may hold a fault is read here: the session reads every answer anyway.
    if (answer.body.contains("Fault")) {
        const SoapReply reply = ReadSoapReply(answer.body);
        if (reply.fault) {
            const QString code =
                reply.fault->subcodes.isEmpty() ? reply.fault->code : reply.fault->subcodes.last();
            return {QStringLiteral("SOAP fault %1").arg(code), false};
        }
    }
    const QString phrase = StatusPhrase(answer.http_status);
    const QString status = phrase.isEmpty()
                               ? QString::number(answer.http_status)
                               : QStringLiteral("%1 %2").arg(answer.http_status).arg(phrase);
    const bool success = answer.http_status >= 200 && answer.http_status < 300;
    return {success ? status : QStringLiteral("HTTP ") + status, success};
}

QUrl OnvifCodecSession::DeviceUrlOf(const Route& route) {
    QUrl url;
    url.setScheme(QLatin1String(TransportFor(route.transport).key));
    url.setHost(route.endpoint.host);
    if (route.endpoint.port != 0) {
        url.setPort(route.endpoint.port);
    }
    url.setPath(route.endpoint.path);
    return url;
}

OnvifCodecSession::OnvifCodecSession(const Codec& codec, const Route& route,
                                     const CameraAccess& access)
    : CodecSession(codec, route.wire_address, route.format),
      m_access{access.user, access.password, access.pin} {
    OnvifSession::Hooks hooks;
    hooks.post = [this](const HttpRequest& request, std::function<void(const HttpReply&)> done) {
        Post(request, std::move(done));
    };
    hooks.after = [this](std::chrono::milliseconds wait, std::function<void()> work) {
        if (m_carrier.after) {
            m_carrier.after(wait, std::move(work));
        } else {
            QTimer::singleShot(wait, std::move(work));
        }
    };
    m_session = std::make_unique<OnvifSession>(
        OnvifCameraConfig{DeviceUrlOf(route), {access.user, access.password}, access.profile},
        std::move(hooks));
}

OnvifCodecSession::~OnvifCodecSession() {
    // The session's own callbacks end with it; the answers on their way find nobody.
    m_session.reset();
    m_alive.reset();
}

void OnvifCodecSession::Carry(const CameraCommand& command,
                              const std::function<void(const ExchangeResult&)>& done) {
    if (const std::optional<QString> lacking = GetCodec().Lacks(command)) {
        done(ExchangeResult::Refused(*lacking));
        return;
    }
    m_session->Send(command, done);
}

void OnvifCodecSession::UseAccess(const CameraAccess& access) {
    m_access = {access.user, access.password, access.pin};
    m_session->UseCredentials({access.user, access.password});
}

void OnvifCodecSession::AskPosition(const std::function<void(const CameraPosition&)>& told) {
    m_session->AskPosition([told](const ExchangeResult& result, const OnvifPosition& position) {
        if (result.IsDone()) {
            told(position.AsCameraPosition());
        }
    });
}

std::optional<QString> OnvifCodecSession::Lacks(const CameraCommand& command) const {
    if (std::optional<QString> lacking = GetCodec().Lacks(command)) {
        return lacking;
    }
    // What the camera lists is known once the session has connected.
    if (const auto* aux = std::get_if<AuxCommand>(&command);
        aux != nullptr && m_session->IsConnected()) {
        const AuxChoice choice = AuxChoiceFor(m_session->Node().aux_commands, *aux);
        if (!choice.refusal.isEmpty()) {
            return choice.refusal;
        }
    }
    return std::nullopt;
}

void OnvifCodecSession::Post(const HttpRequest& request,
                             std::function<void(const HttpReply&)> done) {
    HttpRequest sent = request;
    sent.access = m_access;
    if (!m_carrier.request) {
        HttpReply none;
        none.transport_error = QStringLiteral("no transport carries this camera's requests");
        QTimer::singleShot(0, [done = std::move(done), none] { done(none); });
        return;
    }
    const auto started = std::chrono::steady_clock::now();
    std::weak_ptr<char> alive = m_alive;
    m_carrier.request(
        sent, [this, alive, request, started, done = std::move(done)](const HttpReply& answer) {
            if (alive.expired()) {
                return;
            }
            Report(request, answer, std::chrono::steady_clock::now() - started);
            done(answer);
        });
}

void OnvifCodecSession::Report(const HttpRequest& request, const HttpReply& answer,
                               std::chrono::steady_clock::duration took) const {
    if (!m_carrier.report) {
        return;
    }
    const ExchangeOutcome outcome = ExchangeOutcomeOf(answer);
    WireExchange exchange;
    exchange.request = request.detail.isEmpty()
                           ? request.operation
                           : QStringLiteral("%1 %2").arg(request.operation, request.detail);
    exchange.outcome = outcome.text;
    exchange.taken = outcome.taken;
    exchange.took = std::chrono::duration_cast<std::chrono::microseconds>(took);
    exchange.request_xml = MaskedTokens(request.body);
    exchange.reply_xml = MaskedTokens(answer.body);
    m_carrier.report(exchange);
}
