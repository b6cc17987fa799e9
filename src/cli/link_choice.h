#pragma once

#include <QString>

#include "command_line.h"
#include "link_options.h"
#include "protocol/frame_format.h"
#include "settings/settings.h"

// Which link a command runs on, and its settings, as the options gave them.
struct LinkChoice {
    Settings settings = DefaultSettings();
    bool udp = false;
    // Where monitor listens: --udp-listen [ADDR:]PORT.
    ListenAddress listen;
    int links_given = 0;
    bool baud_given = false;
};

// The option that names a camera's UDP endpoint: --udp HOST:PORT.
inline const QString kUdpOption = QStringLiteral("--udp");

// Applies --udp/--udp-listen/--serial/--baud; returns false for an option it does not know.
// --udp sends every device address to the host given, port and all.
bool ApplyLinkOption(LinkChoice& choice, const QString& name, const QString& value);

// Checks the links given once all options are read, so that their order does not matter;
// missing_link is the reason given when there is none.
void CheckLinkChoice(LinkChoice& choice, const QString& missing_link);

// The settings carry only the Pelco protocols; a camera of another protocol (VISCA) gets a camera
// row of its own on the link chosen, as the keypad's store would give it, so that its frames go
// out in its protocol. Call after CheckLinkChoice.
void RouteCameraInFormat(LinkChoice& choice, const FrameFormat& format, int camera);
