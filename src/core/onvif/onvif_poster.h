#pragma once

#include <chrono>
#include <optional>

#include <QNetworkAccessManager>
#include <QObject>

#include "onvif/certificate_pin.h"
#include "onvif/onvif_exchange.h"
#include "onvif/ws_security.h"

class QNetworkReply;

// Carries a camera's SOAP requests over HTTP or HTTPS with Qt's network access manager: HTTP
// Digest when the camera asks for it (a 401 with a challenge), a self-signed certificate only
// when it matches the pin, no redirect followed, and no reply larger than the limit read.
class OnvifPoster final : public QObject {
    Q_OBJECT

public:
    struct Options {
        OnvifCredentials credentials;
        std::optional<CertificatePin> pin;
        std::chrono::milliseconds timeout{3000};
        qint64 max_reply_bytes = qint64{1024} * 1024;
    };

    explicit OnvifPoster(Options options, QObject* parent = nullptr);

    void Post(const HttpRequest& request, std::function<void(const OnvifAnswer&)> done);
    // The hook a session posts through; it must not outlive the poster.
    OnvifPost Hook();

private:
    void Finished(QNetworkReply* reply, const std::function<void(const OnvifAnswer&)>& done);

    Options m_options;
    QNetworkAccessManager m_network;
};
