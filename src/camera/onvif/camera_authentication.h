#pragma once

#include <functional>
#include <set>

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include "onvif/ws_security.h"

struct XmlElement;

// How the virtual camera checks who asks: a WS-Security UsernameToken with a PasswordDigest
// (signed within kTokenWindowSeconds of the camera's own clock), or HTTP Digest (MD5,
// qop auth) on a nonce it gave out; either, or only one of them.
class CameraAuthentication {
public:
    static constexpr int kTokenWindowSeconds = 10;

    struct Ways {
        bool digest = true;
        bool wsse = true;
    };
    CameraAuthentication(OnvifCredentials credentials, Ways ways,
                         std::function<QDateTime()> camera_clock);

    bool Required() const { return !m_credentials.IsEmpty(); }
    // Empty when the request may go on, else why not (for the fault's reason).
    QString Refusal(const QByteArray& method, const QByteArray& authorization,
                    const XmlElement& envelope);
    bool OffersDigest() const { return m_ways.digest; }
    // A WWW-Authenticate value with a fresh nonce.
    QByteArray Challenge();

private:
    QString TokenRefusal(const XmlElement& envelope);
    QString DigestRefusal(const QByteArray& method, const QByteArray& authorization) const;

    OnvifCredentials m_credentials;
    Ways m_ways;
    std::function<QDateTime()> m_camera_clock;
    std::set<QByteArray> m_digest_nonces;
};
