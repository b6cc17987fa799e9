#include "onvif/service_addresses.h"

QUrl ServiceAddresses::For(OnvifService service) const {
    const auto found = m_urls.find(service);
    if (found != m_urls.end()) {
        return found->second;
    }
    const auto device = m_urls.find(OnvifService::Device);
    return device == m_urls.end() ? QUrl() : device->second;
}

void ServiceAddresses::RewriteTo(const QUrl& configured) {
    const int default_port = configured.scheme() == QLatin1String("https") ? 443 : 80;
    for (auto& [service, url] : m_urls) {
        if (url.scheme() != configured.scheme() || url.host() != configured.host() ||
            url.port(default_port) != configured.port(default_port)) {
            url.setScheme(configured.scheme());
            url.setHost(configured.host());
            url.setPort(configured.port());
        }
    }
}
