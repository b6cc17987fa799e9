#include "onvif/media_replies.h"

std::vector<OnvifProfile> ProfilesIn(const XmlElement& answer) {
    std::vector<OnvifProfile> profiles;
    for (const XmlElement* element : answer.Children(QStringLiteral("Profiles"))) {
        OnvifProfile profile;
        profile.token = element->Attribute(QStringLiteral("token"));
        profile.name = element->ChildText(QStringLiteral("Name"));
        if (const XmlElement* source = element->Child(QStringLiteral("VideoSourceConfiguration"))) {
            profile.video_source = source->ChildText(QStringLiteral("SourceToken"));
        }
        if (const XmlElement* ptz = element->Child(QStringLiteral("PTZConfiguration"))) {
            profile.ptz_configuration = ptz->Attribute(QStringLiteral("token"));
            profile.ptz_node = ptz->ChildText(QStringLiteral("NodeToken"));
        }
        if (!profile.token.isEmpty()) {
            profiles.push_back(profile);
        }
    }
    return profiles;
}

std::optional<OnvifProfile> ChosenProfile(const std::vector<OnvifProfile>& profiles,
                                          const QString& asked) {
    for (const OnvifProfile& profile : profiles) {
        if (asked.isEmpty() ? !profile.ptz_configuration.isEmpty()
                            : (profile.token == asked || profile.name == asked)) {
            return profile;
        }
    }
    return std::nullopt;
}

QString SnapshotUriIn(const XmlElement& answer) {
    const XmlElement* media_uri = answer.Child(QStringLiteral("MediaUri"));
    return media_uri == nullptr ? QString() : media_uri->ChildText(QStringLiteral("Uri"));
}
