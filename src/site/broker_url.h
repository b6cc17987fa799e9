#pragma once

#include <optional>
#include <variant>

#include <QString>

// Where the broker is: "mqtt://HOST:PORT", or "mqtts://HOST:PORT" for TLS. The port may be left
// out (1883, 8883 with TLS).
struct BrokerUrl {
    QString host;
    quint16 port = 1883;
    bool tls = false;

    bool operator==(const BrokerUrl&) const = default;
};

// The broker a text names, or why it names none ("mqtt:// or mqtts:// expected").
std::variant<BrokerUrl, QString> ParseBrokerUrl(const QString& text);

// The URL as the operator typed it, for messages.
QString BrokerUrlText(const BrokerUrl& broker);
