#include "onvif/camera_authentication.h"

#include <cstdlib>
#include <map>

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QUuid>

#include "onvif/onvif_namespaces.h"
#include "onvif/xml_element.h"

namespace {

const QByteArray kRealm = "talvero-camera";

QByteArray Md5Hex(const QByteArray& text) {
    return QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex();
}

// The fields of a Digest Authorization header: name="value" or name=value, comma-separated.
std::map<QByteArray, QByteArray> DigestFields(const QByteArray& header) {
    std::map<QByteArray, QByteArray> fields;
    static const QRegularExpression field_pattern(
        QStringLiteral(R"re((\w+)=(?:"([^"]*)"|([^,\s]*)))re"));
    const QString text = QString::fromLatin1(header.mid(7));
    for (auto match = field_pattern.globalMatch(text); match.hasNext();) {
        const QRegularExpressionMatch field = match.next();
        fields[field.captured(1).toLatin1()] =
            (field.capturedLength(2) > 0 ? field.captured(2) : field.captured(3)).toLatin1();
    }
    return fields;
}

}  // namespace

CameraAuthentication::CameraAuthentication(OnvifCredentials credentials, Ways ways,
                                           std::function<QDateTime()> camera_clock)
    : m_credentials(std::move(credentials)),
      m_ways(ways),
      m_camera_clock(std::move(camera_clock)) {}

QString CameraAuthentication::Refusal(const QByteArray& method, const QByteArray& authorization,
                                      const XmlElement& envelope) {
    if (!Required()) {
        return {};
    }
    QString why;
    if (m_ways.wsse) {
        why = TokenRefusal(envelope);
        if (why.isEmpty()) {
            return {};
        }
    }
    if (m_ways.digest) {
        const QString digest = DigestRefusal(method, authorization);
        if (digest.isEmpty()) {
            return {};
        }
        why = why.isEmpty() ? digest : why + QStringLiteral("; ") + digest;
    }
    return why;
}

QString CameraAuthentication::TokenRefusal(const XmlElement& envelope) {
    const XmlElement* header = envelope.Child(QStringLiteral("Header"));
    const XmlElement* security =
        header == nullptr ? nullptr : header->Child(QStringLiteral("Security"), onvif_ns::kWsse);
    const XmlElement* token =
        security == nullptr ? nullptr : security->Child(QStringLiteral("UsernameToken"));
    if (token == nullptr) {
        return QStringLiteral("no WS-Security token");
    }
    const XmlElement* password = token->Child(QStringLiteral("Password"));
    const QByteArray nonce =
        QByteArray::fromBase64(token->ChildText(QStringLiteral("Nonce")).toLatin1());
    const QString created = token->ChildText(QStringLiteral("Created"));
    if (token->ChildText(QStringLiteral("Username")) != m_credentials.user || password == nullptr ||
        password->Attribute(QStringLiteral("Type")) != onvif_ns::kPasswordDigestType ||
        password->text.trimmed().toLatin1() !=
            PasswordDigest(nonce, created, m_credentials.password)) {
        return QStringLiteral("the WS-Security token does not hold");
    }
    const QDateTime signed_at = QDateTime::fromString(created, Qt::ISODateWithMs);
    if (!signed_at.isValid() ||
        std::abs(signed_at.secsTo(m_camera_clock())) > kTokenWindowSeconds) {
        return QStringLiteral("the WS-Security token was signed at %1, not near the camera's %2")
            .arg(created, CreatedText(m_camera_clock()));
    }
    // A token may be sent again within its window, as most cameras allow (libonvif signs a
    // few requests with one token): the window alone bounds a replay.
    return {};
}

QString CameraAuthentication::DigestRefusal(const QByteArray& method,
                                            const QByteArray& authorization) const {
    if (!authorization.startsWith("Digest ")) {
        return QStringLiteral("no HTTP Digest");
    }
    auto fields = DigestFields(authorization);
    if (fields["username"] != m_credentials.user.toUtf8() || fields["realm"] != kRealm ||
        m_digest_nonces.count(fields["nonce"]) == 0) {
        return QStringLiteral("HTTP Digest for another user, realm or nonce");
    }
    const QByteArray ha1 =
        Md5Hex(m_credentials.user.toUtf8() + ':' + kRealm + ':' + m_credentials.password.toUtf8());
    const QByteArray ha2 = Md5Hex(method + ':' + fields["uri"]);
    const QByteArray expected =
        fields["qop"].isEmpty() ? Md5Hex(ha1 + ':' + fields["nonce"] + ':' + ha2)
                                : Md5Hex(ha1 + ':' + fields["nonce"] + ':' + fields["nc"] + ':' +
                                         fields["cnonce"] + ':' + fields["qop"] + ':' + ha2);
    return fields["response"] == expected ? QString() : QStringLiteral("HTTP Digest does not hold");
}

QByteArray CameraAuthentication::Challenge() {
    const QByteArray nonce = QUuid::createUuid().toByteArray(QUuid::Id128);
    m_digest_nonces.insert(nonce);
    return "Digest realm=\"" + kRealm + "\", qop=\"auth\", algorithm=MD5, nonce=\"" + nonce + "\"";
}
