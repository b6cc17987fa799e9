#include "command_line.h"

SplitArguments SplitCommandLine(const QStringList& arguments, const QStringList& value_options,
                                const QStringList& flag_options) {
    SplitArguments split;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (!argument.startsWith(QLatin1String("--"))) {
            split.words << argument;
            continue;
        }
        QString name = argument;
        std::optional<QString> value;
        const qsizetype equals = argument.indexOf(QLatin1Char('='));
        if (equals >= 0) {
            name = argument.left(equals);
            value = argument.mid(equals + 1);
        }
        if (flag_options.contains(name)) {
            if (value) {
                throw UsageError(QStringLiteral("%1 takes no value").arg(name));
            }
            split.options.append({name, QString()});
            continue;
        }
        if (!value_options.contains(name)) {
            throw UsageError(QStringLiteral("unknown option %1").arg(name));
        }
        if (!value) {
            if (i + 1 >= arguments.size()) {
                throw UsageError(QStringLiteral("%1 needs a value").arg(name));
            }
            value = arguments[++i];
        }
        split.options.append({name, *value});
    }
    return split;
}

int ParseBoundedInteger(const QString& option, const QString& text, int low, int high) {
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    if (!ok || value < low || value > high) {
        throw UsageError(QStringLiteral("%1 takes a whole number from %2 to %3, not \"%4\"")
                             .arg(option)
                             .arg(low)
                             .arg(high)
                             .arg(text));
    }
    return value;
}

NetworkAddress ParseDottedQuad(const QString& option, const QString& text) {
    const QStringList parts = text.split(QLatin1Char('.'));
    bool valid = parts.size() == 4;
    HostAddress host = 0;
    for (const QString& part : parts) {
        bool ok = false;
        const int value = part.toInt(&ok, 10);
        valid = valid && ok && !part.isEmpty() && part.size() <= 3 && part.front().isDigit() &&
                value <= 255;
        // Each part is the decimal number it looks like, "010" included: the settings' octal and
        // hex forms are not read here.
        host = (host << 8) | static_cast<HostAddress>(value & 0xFF);
    }
    if (!valid) {
        throw UsageError(
            QStringLiteral("%1 takes an IPv4 address A.B.C.D, not \"%2\"").arg(option, text));
    }
    return SwapAddressBytes(host);
}

ListenAddress ParseListenAddress(const QString& option, const QString& text) {
    ListenAddress listen;
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    if (colon >= 0) {
        listen.address = QHostAddress(ToHostOrder(ParseDottedQuad(option, text.left(colon))));
    }
    listen.port = static_cast<quint16>(ParseBoundedInteger(option, text.mid(colon + 1), 1, 65535));
    return listen;
}
