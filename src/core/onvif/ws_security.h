#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

class QXmlStreamWriter;

// A camera's user name and password, for WS-Security and HTTP Digest alike.
struct OnvifCredentials {
    QString user;
    QString password;
    bool IsEmpty() const { return user.isEmpty(); }
};

// WS-Security UsernameToken with a PasswordDigest, as ONVIF cameras take it.
struct UsernameToken {
    QString user;
    QByteArray digest;  // Base64
    QByteArray nonce;   // Base64
    QString created;    // xs:dateTime in UTC
};

// Base64(SHA-1(nonce + created + password)): the nonce as its raw bytes, the other two as UTF-8.
QByteArray PasswordDigest(const QByteArray& nonce, const QString& created, const QString& password);
// The token's Created: the time in UTC to the second, "2027-01-04T08:51:49Z".
QString CreatedText(const QDateTime& time);
// A token signed at the camera's time (the local clock plus the camera's offset) with the nonce's
// raw bytes.
UsernameToken MakeUsernameToken(const OnvifCredentials& credentials, const QByteArray& nonce,
                                const QDateTime& camera_time);
// 16 random bytes from the system's generator, fresh for every token.
QByteArray FreshNonce();
// The wsse:Security header element with the token in it.
void WriteSecurityHeader(QXmlStreamWriter& writer, const UsernameToken& token);
// The envelope with its tokens' password digests and nonces (any prefix) written as "****", for
// the monitor and the log: what they keep can neither be replayed nor help guess the password.
QByteArray MaskedTokens(const QByteArray& envelope);
