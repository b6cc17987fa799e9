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
    if (position.pan) {
        parts << QStringLiteral("P %1°").arg(*position.pan, 0, 'f', 1);
    }
    if (position.tilt) {
        parts << QStringLiteral("T %1°").arg(*position.tilt, 0, 'f', 1);
    }
    if (position.zoom) {
        parts << QStringLiteral("Z %1%").arg(*position.zoom * kPercent, 0, 'f', 0);
    }
    return parts.join(QStringLiteral("  "));
}

QString PositionWords(const CameraPosition& position) {
    QStringList parts;
    if (position.pan) {
        parts << QStringLiteral("pan %1").arg(*position.pan, 0, 'f', 2);
    }
    if (position.tilt) {
        parts << QStringLiteral("tilt %1").arg(*position.tilt, 0, 'f', 2);
    }
    if (position.zoom) {
        parts << QStringLiteral("zoom %1%").arg(*position.zoom * kPercent, 0, 'f', 1);
    }
    return parts.join(QLatin1Char(' '));
}
