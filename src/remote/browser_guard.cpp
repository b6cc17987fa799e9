#include "browser_guard.h"

namespace {

bool IsLoopback(const QHostAddress& address) {
    bool mapped = false;
    const quint32 v4 = address.toIPv4Address(&mapped);
    return address.isLoopback() || (mapped && (v4 >> 24) == 127);
}

}  // namespace

bool HostAllowed(const QByteArray& host, const QHostAddress& local, quint16 port,
                 const QStringList& listed_names) {
    QString name = QString::fromLatin1(host).trimmed().toLower();
    QString port_text;
    if (name.startsWith(QLatin1Char('['))) {
        const qsizetype close = name.indexOf(QLatin1Char(']'));
        if (close < 0) {
            return false;
        }
        port_text = name.mid(close + 1);
        name = name.mid(1, close - 1);
    } else if (const qsizetype colon = name.lastIndexOf(QLatin1Char(':')); colon >= 0) {
        port_text = name.mid(colon);
        name = name.left(colon);
    }
    if (!port_text.isEmpty()) {
        bool ok = false;
        if (!port_text.startsWith(QLatin1Char(':')) || port_text.mid(1).toUInt(&ok) != port ||
            !ok) {
            return false;
        }
    }
    if (name.endsWith(QLatin1Char('.'))) {
        name.chop(1);
    }
    if (name.isEmpty()) {
        return false;
    }
    if (name == QLatin1String("localhost")) {
        return true;
    }
    for (const QString& listed : listed_names) {
        if (name == listed.trimmed().toLower()) {
            return true;
        }
    }
    const QHostAddress literal(name);
    if (literal.isNull()) {
        return false;
    }
    if (IsLoopback(local) && IsLoopback(literal)) {
        return true;
    }
    return literal.isEqual(local, QHostAddress::TolerantConversion);
}

bool OriginAllowed(const QByteArray& origin, const QStringList& listed_origins) {
    if (origin.isEmpty()) {
        return true;
    }
    const QString given = QString::fromLatin1(origin).trimmed().toLower();
    for (const QString& listed : listed_origins) {
        if (given == listed.trimmed().toLower()) {
            return true;
        }
    }
    return false;
}
