#include "onvif/certificate_pin.h"

#include <QCryptographicHash>
#include <QSslCertificate>

namespace {

constexpr qsizetype kSha256Bytes = 32;

}  // namespace

std::optional<CertificatePin> CertificatePin::Parse(const QString& text) {
    QString hex = text.trimmed();
    if (!hex.startsWith(QLatin1String("SHA256:"), Qt::CaseInsensitive)) {
        return std::nullopt;
    }
    hex = hex.mid(7).remove(QLatin1Char(':'));
    const QByteArray digest = QByteArray::fromHex(hex.toLatin1());
    // fromHex skips what is not hex: the round trip tells a real fingerprint.
    if (digest.size() != kSha256Bytes || digest.toHex() != hex.toLower().toLatin1()) {
        return std::nullopt;
    }
    return CertificatePin(digest);
}

bool CertificatePin::Matches(const QSslCertificate& certificate) const {
    return !certificate.isNull() && certificate.digest(QCryptographicHash::Sha256) == m_digest;
}

QString CertificatePin::FingerprintOf(const QSslCertificate& certificate) {
    return Fingerprint(certificate.digest(QCryptographicHash::Sha256));
}

QString CertificatePin::Fingerprint(const QByteArray& digest) {
    return QStringLiteral("SHA256:") + QString::fromLatin1(digest.toHex(':').toUpper());
}
