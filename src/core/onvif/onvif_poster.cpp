#include "onvif/onvif_poster.h"

#include <QAuthenticator>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QSslError>

namespace {

// What the poster found wrong with a reply before Qt finished it, kept on the reply.
const char* const kProblem = "talvero_onvif_problem";
const char* const kAuthenticated = "talvero_onvif_authenticated";

void Abort(QNetworkReply* reply, const QString& problem) {
    if (reply->property(kProblem).toString().isEmpty()) {
        reply->setProperty(kProblem, problem);
    }
    reply->abort();
}

QString CertificateProblem(const QSslCertificate& certificate,
                           const std::optional<CertificatePin>& pin) {
    const QString fingerprint = CertificatePin::FingerprintOf(certificate);
    if (pin) {
        return QStringLiteral("the camera's certificate %1 does not match the pin %2")
            .arg(fingerprint, pin->Text());
    }
    return QStringLiteral("the camera's certificate %1 is not trusted; pin it to accept it")
        .arg(fingerprint);
}

}  // namespace

OnvifPoster::OnvifPoster(Options options, QObject* parent)
    : QObject(parent), m_options(std::move(options)) {
    connect(&m_network, &QNetworkAccessManager::authenticationRequired, this,
            [this](QNetworkReply* reply, QAuthenticator* authenticator) {
                // Once per request: credentials the camera refused are not offered again, so the
                // request ends with the camera's 401.
                if (m_options.credentials.IsEmpty() || reply->property(kAuthenticated).toBool()) {
                    return;
                }
                reply->setProperty(kAuthenticated, true);
                authenticator->setUser(m_options.credentials.user);
                authenticator->setPassword(m_options.credentials.password);
            });
}

OnvifPost OnvifPoster::Hook() {
    return [this](const HttpRequest& request, std::function<void(const OnvifAnswer&)> done) {
        Post(request, std::move(done));
    };
}

void OnvifPoster::Post(const HttpRequest& request, std::function<void(const OnvifAnswer&)> done) {
    QNetworkRequest http(request.url);
    http.setHeader(QNetworkRequest::ContentTypeHeader,
                   QStringLiteral("application/soap+xml; charset=utf-8"));
    // A redirect is refused, not followed: a camera has no reason to send one, and following it
    // would carry the credentials elsewhere.
    http.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                      QNetworkRequest::ManualRedirectPolicy);
    http.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    http.setTransferTimeout(static_cast<int>(m_options.timeout.count()));
    QNetworkReply* reply = m_network.post(http, request.body);
    const qint64 limit = m_options.max_reply_bytes;
    connect(reply, &QNetworkReply::downloadProgress, reply,
            [reply, limit](qint64 got, qint64 total) {
                if (got > limit || total > limit) {
                    Abort(reply,
                          QStringLiteral("the reply is larger than %1 bytes: not read").arg(limit));
                }
            });
    connect(reply, &QNetworkReply::sslErrors, reply, [this, reply](const QList<QSslError>& errors) {
        const QSslCertificate certificate = reply->sslConfiguration().peerCertificate();
        if (m_options.pin && m_options.pin->Matches(certificate)) {
            reply->ignoreSslErrors(errors);
            return;
        }
        Abort(reply, CertificateProblem(certificate, m_options.pin));
    });
    connect(reply, &QNetworkReply::encrypted, reply, [this, reply] {
        // A pinned camera is taken only with its own certificate, even one a CA signed.
        const QSslCertificate certificate = reply->sslConfiguration().peerCertificate();
        if (m_options.pin && !m_options.pin->Matches(certificate)) {
            Abort(reply, CertificateProblem(certificate, m_options.pin));
        }
    });
    connect(reply, &QNetworkReply::finished, this,
            [this, reply, done = std::move(done)] { Finished(reply, done); });
}

void OnvifPoster::Finished(QNetworkReply* reply,
                           const std::function<void(const OnvifAnswer&)>& done) {
    reply->deleteLater();
    OnvifAnswer answer;
    const QString problem = reply->property(kProblem).toString();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!problem.isEmpty()) {
        answer.transport_error = problem;
    } else if (status.isValid() && status.toInt() >= 300 && status.toInt() < 400) {
        const QUrl target = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
        answer.transport_error =
            QStringLiteral("the camera answered HTTP %1, a redirect to %2: not followed")
                .arg(status.toInt())
                .arg(target.toString());
    } else if (status.isValid()) {
        answer.http_status = status.toInt();
        answer.body = reply->readAll();
        if (answer.body.size() > m_options.max_reply_bytes) {
            answer = {};
            answer.transport_error = QStringLiteral("the reply is larger than %1 bytes: not read")
                                         .arg(m_options.max_reply_bytes);
        }
    } else if (reply->error() == QNetworkReply::OperationCanceledError ||
               reply->error() == QNetworkReply::TimeoutError) {
        answer.timed_out = true;
        answer.transport_error =
            QStringLiteral("no answer within %1 ms").arg(m_options.timeout.count());
    } else {
        answer.transport_error = reply->errorString();
    }
    done(answer);
}
