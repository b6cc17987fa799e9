/*
 * Carries the protocol choice from option text into a FrameFormat, and from there into the
 * settings. ApplyFormatOption takes one option a call, in any order. CheckWireAddress needs both
 * the protocol and the base, so it belongs after the last option has been applied.
 */
#include "format_options.h"

#include "codec/codec_table.h"
#include "command_line.h"

std::optional<Protocol> ProtocolNamed(const QString& value) {
    if (value == QLatin1String("d")) {
        return Protocol::PelcoD;
    }
    if (value == QLatin1String("p")) {
        return Protocol::PelcoP;
    }
    return ProtocolWithKey(value);
}

bool ApplyFormatOption(FrameFormat& format, const QString& name, const QString& value) {
    if (name == kProtocolOption) {
        const std::optional<Protocol> protocol = ProtocolNamed(value);
        // Tested before the format is touched, so a bad value leaves the protocol as it was.
        if (!protocol) {
            throw UsageError(
                QStringLiteral("%1 takes d, p, visca or visca-ip, not \"%2\"").arg(name, value));
        }
        format.protocol = *protocol;
        return true;
    }
    if (name == kPelcoPBaseOption) {
        format.pelco_p_address_base = ParseBoundedInteger(name, value, 0, 255);
        return true;
    }
    return false;
}

void UseFormat(Settings& settings, const FrameFormat& format) {
    settings.Protocol = static_cast<std::int32_t>(format.protocol);
    settings.PelcoPAddressBase = format.pelco_p_address_base;
}

void CheckWireAddress(const FrameFormat& format, int camera) {
    // Camera 255 with base 1 gives 255 and passes; with base 2 it gives 256 and is refused, as is
    // camera 0 with base 0, at -1.
    const int wire_address = camera - 1 + format.pelco_p_address_base;
    if (format.protocol == Protocol::PelcoP && (wire_address < 0 || wire_address > 255)) {
        // Each arg() fills every place with the lowest number left, so the camera lands in both
        // %1.
        throw UsageError(QStringLiteral("Pelco-P camera %1 with %2 %3 has no wire address: %1 - 1 "
                                        "+ %3 = %4 lies outside 0 to 255")
                             .arg(camera)
                             .arg(kPelcoPBaseOption)
                             .arg(format.pelco_p_address_base)
                             .arg(wire_address));
    }
}
