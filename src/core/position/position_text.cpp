#include "position/position_text.h"

#include <QStringList>

namespace {

constexpr double kPercent = 100.0;

}  // namespace

QString PositionLine(const PositionWatch::Known& known) {
    if (known.preset) {
        return QStringLiteral("preset %1").arg(*known.preset);
    }
    const CameraPosition& position = known.position;
    QStringList parts;
    const auto pan_tilt = [&](const char* letter, const std::optional<double>& value) {
        if (value) {
            parts << (position.pan_tilt_as_share ? QStringLiteral("%1 %2%")
                                                       .arg(QLatin1String(letter))
                                                       .arg(*value * kPercent, 0, 'f', 0)
                                                 : QStringLiteral("%1 %2°")
                                                       .arg(QLatin1String(letter))
                                                       .arg(*value, 0, 'f', 1));
        }
    };
    pan_tilt("P", position.pan);
    pan_tilt("T", position.tilt);
    if (position.zoom) {
        parts << QStringLiteral("Z %1%").arg(*position.zoom * kPercent, 0, 'f', 0);
    }
    return parts.join(QStringLiteral("  "));
}

QString PositionWords(const CameraPosition& position) {
    QStringList parts;
    const auto pan_tilt = [&](const char* name, const std::optional<double>& value) {
        if (value) {
            parts
                << (position.pan_tilt_as_share
                        ? QStringLiteral("%1 %2%")
                              .arg(QLatin1String(name))
                              .arg(*value * kPercent, 0, 'f', 1)
                        : QStringLiteral("%1 %2").arg(QLatin1String(name)).arg(*value, 0, 'f', 2));
        }
    };
    pan_tilt("pan", position.pan);
    pan_tilt("tilt", position.tilt);
    if (position.zoom) {
        parts << QStringLiteral("zoom %1%").arg(*position.zoom * kPercent, 0, 'f', 1);
    }
    return parts.join(QLatin1Char(' '));
}
