#pragma once

#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>
#include <QTemporaryDir>

// A camera's self-signed certificate and its key, made by openssl (EC P-256, CN camera.invalid),
// with the SHA-256 fingerprint as openssl prints it ("SHA256:AB:CD:…"): an independent reading of
// the pin the keypad must match.
struct SelfSignedCertificate {
    SelfSignedCertificate() {
        const QString key_file = m_dir.filePath(QStringLiteral("key.pem"));
        const QString certificate_file = m_dir.filePath(QStringLiteral("certificate.pem"));
        Openssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                 "-nodes", "-keyout", key_file, "-out", certificate_file, "-days", "2", "-subj",
                 "/CN=camera.invalid"});
        fingerprint = QStringLiteral("SHA256:") + Openssl({"x509", "-noout", "-fingerprint",
                                                           "-sha256", "-in", certificate_file})
                                                      .section(QLatin1Char('='), 1);
        QFile key_bytes(key_file);
        if (key_bytes.open(QIODevice::ReadOnly)) {
            key = QSslKey(&key_bytes, QSsl::Ec);
        }
        const QList<QSslCertificate> certificates = QSslCertificate::fromPath(certificate_file);
        if (certificates.size() == 1) {
            certificate = certificates.first();
        }
    }
    // Whether openssl made both.
    bool Made() const { return !key.isNull() && !certificate.isNull(); }

    QSslCertificate certificate;
    QSslKey key;
    QString fingerprint;

private:
    static QString Openssl(const QStringList& arguments) {
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"), arguments);
        openssl.waitForFinished(30000);
        return QString::fromLatin1(openssl.readAllStandardOutput()).trimmed();
    }

    QTemporaryDir m_dir;
};
