#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

class QXmlStreamWriter;

// What the virtual ONVIF camera says of itself, always alike: its tokens, services, profiles,
// PTZ node and spaces.
namespace camera_descriptions {

inline const QString kPtzProfile = QStringLiteral("profile_ptz");
// A profile without PTZ listed first, as many cameras list their second stream's: a client that
// takes the first profile drives nothing.
inline const QString kPlainProfile = QStringLiteral("profile_plain");
inline const QString kVideoSource = QStringLiteral("video_source_1");
inline const QString kPtzConfiguration = QStringLiteral("ptz_configuration_1");
inline const QString kPtzNode = QStringLiteral("ptz_node_1");
// The AUX outputs' commands: AUX 1 the wiper, AUX 2 the IR lamp.
inline const QStringList kAuxCommands{QStringLiteral("tt:Wiper|On"), QStringLiteral("tt:Wiper|Off"),
                                      QStringLiteral("tt:IRLamp|On"),
                                      QStringLiteral("tt:IRLamp|Off")};

// The service's address under the base (scheme, host and port): /onvif/NAME_service.
QUrl ServiceUrl(const QUrl& base, const QString& name);

void WriteServices(QXmlStreamWriter& writer, const QUrl& base);
void WriteCapabilities(QXmlStreamWriter& writer, const QUrl& base);
void WriteProfiles(QXmlStreamWriter& writer);
void WriteVideoSources(QXmlStreamWriter& writer);
void WriteNode(QXmlStreamWriter& writer);
void WriteConfiguration(QXmlStreamWriter& writer);
void WriteConfigurationOptions(QXmlStreamWriter& writer);
void WriteDeviceInformation(QXmlStreamWriter& writer);

}  // namespace camera_descriptions
