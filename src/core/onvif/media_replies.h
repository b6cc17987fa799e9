#pragma once

#include <optional>
#include <vector>

#include <QString>

#include "onvif/xml_element.h"

// A media profile as far as PTZ needs it.
struct OnvifProfile {
    QString token;
    QString name;
    QString video_source;       // the video source's token, for the Imaging service
    QString ptz_configuration;  // empty when the profile has no PTZ
    QString ptz_node;
};

std::vector<OnvifProfile> ProfilesIn(const XmlElement& answer);
// The profile to drive: the one with that token or name when one is asked for, else the first
// that has a PTZ configuration; nothing when there is none.
std::optional<OnvifProfile> ChosenProfile(const std::vector<OnvifProfile>& profiles,
                                          const QString& asked);
// GetSnapshotUriResponse's MediaUri/Uri; empty when there is none.
QString SnapshotUriIn(const XmlElement& answer);
