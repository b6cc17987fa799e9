#include "onvif/ws_security.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QXmlStreamWriter>

#include "onvif/onvif_namespaces.h"

QByteArray PasswordDigest(const QByteArray& nonce, const QString& created,
                          const QString& password) {
    QCryptographicHash sha1(QCryptographicHash::Sha1);
    sha1.addData(nonce);
    sha1.addData(created.toUtf8());
    sha1.addData(password.toUtf8());
    return sha1.result().toBase64();
}

QString CreatedText(const QDateTime& time) {
    return time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss'Z'"));
}

UsernameToken MakeUsernameToken(const OnvifCredentials& credentials, const QByteArray& nonce,
                                const QDateTime& camera_time) {
    UsernameToken token;
    token.user = credentials.user;
    token.created = CreatedText(camera_time);
    token.nonce = nonce.toBase64();
    token.digest = PasswordDigest(nonce, token.created, credentials.password);
    return token;
}

QByteArray FreshNonce() {
    QByteArray nonce(16, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(nonce.data()), 4);
    return nonce;
}

void WriteSecurityHeader(QXmlStreamWriter& writer, const UsernameToken& token) {
    writer.writeStartElement(onvif_ns::kWsse, QStringLiteral("Security"));
    writer.writeStartElement(onvif_ns::kWsse, QStringLiteral("UsernameToken"));
    writer.writeTextElement(onvif_ns::kWsse, QStringLiteral("Username"), token.user);
    writer.writeStartElement(onvif_ns::kWsse, QStringLiteral("Password"));
    writer.writeAttribute(QStringLiteral("Type"), onvif_ns::kPasswordDigestType);
    writer.writeCharacters(QString::fromLatin1(token.digest));
    writer.writeEndElement();
    writer.writeStartElement(onvif_ns::kWsse, QStringLiteral("Nonce"));
    writer.writeAttribute(QStringLiteral("EncodingType"), onvif_ns::kBase64Binary);
    writer.writeCharacters(QString::fromLatin1(token.nonce));
    writer.writeEndElement();
    writer.writeTextElement(onvif_ns::kWsu, QStringLiteral("Created"), token.created);
    writer.writeEndElement();
    writer.writeEndElement();
}

QByteArray MaskedTokens(const QByteArray& envelope) {
    static const QRegularExpression secret(
        QStringLiteral("(<(?:[A-Za-z_][\\w.-]*:)?(Password|Nonce)\\b[^>]*>)[^<]*(</)"));
    QString text = QString::fromUtf8(envelope);
    text.replace(secret, QStringLiteral("\\1****\\3"));
    return text.toUtf8();
}
