#pragma once

#include <map>

#include <QUrl>

#include "onvif/onvif_requests.h"

// Where each service of a camera answers.
class ServiceAddresses {
public:
    void Set(OnvifService service, const QUrl& url) { m_urls[service] = url; }
    // The service's address; the device service's when the camera named none for it (many
    // cameras serve everything at one address).
    QUrl For(OnvifService service) const;
    bool Has(OnvifService service) const { return m_urls.count(service) != 0; }
    // Every address that names another scheme, host or port than the configured device address
    // takes the configured ones, keeping its path: a camera behind NAT or port forwarding names
    // its own inside address, which the keypad cannot reach.
    void RewriteTo(const QUrl& configured);

private:
    std::map<OnvifService, QUrl> m_urls;
};
