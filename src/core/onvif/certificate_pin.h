#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

class QSslCertificate;

// A camera's certificate pinned by its SHA-256 fingerprint, as a row gives it:
// "SHA256:AB:CD:…" (the colons and the case as openssl prints them, or without colons).
class CertificatePin {
public:
    // Nothing when the text is no SHA-256 fingerprint.
    static std::optional<CertificatePin> Parse(const QString& text);

    bool Matches(const QSslCertificate& certificate) const;
    QString Text() const { return Fingerprint(m_digest); }

    // "SHA256:AB:CD:…" of a certificate's DER bytes, for the operator to compare and pin.
    static QString FingerprintOf(const QSslCertificate& certificate);

private:
    explicit CertificatePin(QByteArray digest) : m_digest(std::move(digest)) {}
    static QString Fingerprint(const QByteArray& digest);
    QByteArray m_digest;
};
