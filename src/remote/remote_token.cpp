#include "remote_token.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include <QRandomGenerator>

QString NewRemoteToken() {
    std::array<std::uint32_t, 4> bits{};
    QRandomGenerator::system()->fillRange(bits.data(), bits.size());
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(bits.data()), sizeof bits).toHex());
}

bool TokenMatches(const QByteArray& given, const QString& expected) {
    const QByteArray wanted = expected.toLatin1();
    // Every byte of the longer is looked at whatever the others hold; the length differing
    // is a mismatch of its own.
    const qsizetype length = std::max(given.size(), wanted.size());
    unsigned difference = given.size() == wanted.size() ? 0U : 1U;
    for (qsizetype i = 0; i < length; ++i) {
        const auto a = static_cast<unsigned char>(i < given.size() ? given[i] : 0);
        const auto b = static_cast<unsigned char>(i < wanted.size() ? wanted[i] : 0);
        difference |= static_cast<unsigned>(a ^ b);
    }
    return !wanted.isEmpty() && difference == 0;
}

QByteArray TokenOfRequest(const QByteArray& authorization, const QString& query_token) {
    // The scheme's name is case-insensitive (RFC 9110, 11.1); one or more spaces follow it.
    const QByteArray given = authorization.trimmed();
    const qsizetype space = given.indexOf(' ');
    if (space > 0 && given.left(space).toLower() == "bearer") {
        return given.mid(space + 1).trimmed();
    }
    return query_token.toLatin1();
}
