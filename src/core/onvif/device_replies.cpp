#include "onvif/device_replies.h"

#include "onvif/onvif_namespaces.h"

namespace {

std::optional<int> Number(const XmlElement* parent, const char* name) {
    if (parent == nullptr) {
        return std::nullopt;
    }
    bool ok = false;
    const int value = parent->ChildText(QLatin1String(name)).toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

std::optional<OnvifService> ServiceOfNamespace(const QString& ns) {
    if (ns == onvif_ns::kDevice) {
        return OnvifService::Device;
    }
    if (ns == onvif_ns::kMedia) {
        return OnvifService::Media;
    }
    if (ns == onvif_ns::kPtz) {
        return OnvifService::Ptz;
    }
    if (ns == onvif_ns::kImaging) {
        return OnvifService::Imaging;
    }
    return std::nullopt;
}

void TakeAddress(ServiceAddresses& addresses, OnvifService service, const QString& text) {
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (url.isValid() && !url.host().isEmpty()) {
        addresses.Set(service, url);
    }
}

}  // namespace

std::optional<QDateTime> CameraUtcTime(const XmlElement& answer) {
    const XmlElement* utc = answer.Descendant(QStringLiteral("UTCDateTime"));
    if (utc == nullptr) {
        return std::nullopt;
    }
    const XmlElement* date = utc->Child(QStringLiteral("Date"));
    const XmlElement* time = utc->Child(QStringLiteral("Time"));
    const auto year = Number(date, "Year");
    const auto month = Number(date, "Month");
    const auto day = Number(date, "Day");
    const auto hour = Number(time, "Hour");
    const auto minute = Number(time, "Minute");
    const auto second = Number(time, "Second");
    if (!year || !month || !day || !hour || !minute || !second) {
        return std::nullopt;
    }
    const QDateTime at(QDate(*year, *month, *day), QTime(*hour, *minute, *second), Qt::UTC);
    if (!at.isValid()) {
        return std::nullopt;
    }
    return at;
}

ServiceAddresses ServicesIn(const XmlElement& answer) {
    ServiceAddresses addresses;
    for (const XmlElement* service : answer.Children(QStringLiteral("Service"))) {
        if (const auto which =
                ServiceOfNamespace(service->ChildText(QStringLiteral("Namespace")))) {
            TakeAddress(addresses, *which, service->ChildText(QStringLiteral("XAddr")));
        }
    }
    return addresses;
}

ServiceAddresses CapabilitiesIn(const XmlElement& answer) {
    ServiceAddresses addresses;
    const XmlElement* capabilities = answer.Child(QStringLiteral("Capabilities"));
    if (capabilities == nullptr) {
        return addresses;
    }
    const std::pair<const char*, OnvifService> kinds[] = {
        {"Device", OnvifService::Device},
        {"Media", OnvifService::Media},
        {"PTZ", OnvifService::Ptz},
        {"Imaging", OnvifService::Imaging},
    };
    for (const auto& [name, service] : kinds) {
        if (const XmlElement* kind = capabilities->Child(QLatin1String(name))) {
            TakeAddress(addresses, service, kind->ChildText(QStringLiteral("XAddr")));
        }
    }
    return addresses;
}
