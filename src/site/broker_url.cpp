#include "broker_url.h"

#include <QUrl>

namespace {

constexpr quint16 kPlainPort = 1883;
constexpr quint16 kTlsPort = 8883;

}  // namespace

std::variant<BrokerUrl, QString> ParseBrokerUrl(const QString& text) {
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme();
    if (!url.isValid() || (scheme != QLatin1String("mqtt") && scheme != QLatin1String("mqtts"))) {
        return QStringLiteral("\"%1\" is not mqtt://HOST:PORT or mqtts://HOST:PORT").arg(text);
    }
    if (url.host().isEmpty()) {
        return QStringLiteral("\"%1\" names no host").arg(text);
    }
    if (!url.userInfo().isEmpty() || (!url.path().isEmpty() && url.path() != QLatin1String("/")) ||
        url.hasQuery() || url.hasFragment()) {
        // A password in the URL would end up in the settings file, readable by anyone who may
        // read the settings.
        return QStringLiteral("\"%1\": give the broker as mqtt://HOST:PORT alone").arg(text);
    }
    BrokerUrl broker;
    broker.tls = scheme == QLatin1String("mqtts");
    broker.host = url.host();
    const int port = url.port(broker.tls ? kTlsPort : kPlainPort);
    if (port < 1 || port > 65535) {
        return QStringLiteral("\"%1\": the port must be 1 to 65535").arg(text);
    }
    broker.port = static_cast<quint16>(port);
    return broker;
}

QString BrokerUrlText(const BrokerUrl& broker) {
    const QString host = broker.host.contains(QLatin1Char(':'))
                             ? QStringLiteral("[%1]").arg(broker.host)
                             : broker.host;
    return QStringLiteral("%1://%2:%3")
        .arg(broker.tls ? QLatin1String("mqtts") : QLatin1String("mqtt"), host)
        .arg(broker.port);
}
