#pragma once

#include <optional>

#include <QString>
#include <QStringList>

#include "protocol/frame_format.h"
#include "settings/settings.h"

// The options that pick the protocol: "--protocol d|p" and, for Pelco-P, "--pelco-p-base N" (the
// wire address of camera 1, 0 by default).
inline const QString kProtocolOption = QStringLiteral("--protocol");
inline const QString kPelcoPBaseOption = QStringLiteral("--pelco-p-base");
inline const QStringList kFormatOptionNames{kProtocolOption, kPelcoPBaseOption};

// The protocol --protocol names: "d" or "p", or a codec's key ("pelco-d", "visca", "visca-ip");
// nothing for any other text.
std::optional<Protocol> ProtocolNamed(const QString& value);

// Applies one of kFormatOptionNames; false for any other option; throws UsageError on a bad
// value.
bool ApplyFormatOption(FrameFormat& format, const QString& name, const QString& value);

// The settings that make the links speak the format.
void UseFormat(Settings& settings, const FrameFormat& format);

// Pelco-P sends camera N as wire address N - 1 + B in one byte: a camera whose wire address would
// fall outside 0..255, and so wrap onto another camera's, is refused. Throws UsageError with the
// reason; Pelco-D passes any address.
void CheckWireAddress(const FrameFormat& format, int camera);
