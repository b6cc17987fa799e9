#include "onvif/ptz_spaces.h"

#include <algorithm>

#include <QStringList>

namespace {

constexpr double kPercent = 100.0;
// The speed's resolution: the keypad's 100 steps fit well within it.
constexpr int kSpeedSteps = 10000;

// Where a generic position (-1..1) lies in the range it stands for.
double Scaled(double generic, const AxisRange& range) {
    const double share = (std::clamp(generic, -1.0, 1.0) + 1.0) / 2.0;
    return range.min + share * (range.max - range.min);
}

}  // namespace

double VelocityFor(const Speed& speed, const AxisRange& range) {
    const double fraction = speed.Steps(kSpeedSteps) / static_cast<double>(kSpeedSteps);
    if (speed.Sign() > 0) {
        return fraction * std::max(range.max, 0.0);
    }
    if (speed.Sign() < 0) {
        return fraction * std::min(range.min, 0.0);
    }
    return 0.0;
}

CameraPosition OnvifPosition::AsCameraPosition() const {
    CameraPosition position;
    position.pan = pan;
    position.tilt = tilt;
    position.pan_tilt_as_share = !degrees;
    position.zoom = zoom;
    return position;
}

OnvifPosition PositionOf(const PtzStatus& status, const PtzNodeFacts& node) {
    OnvifPosition position;
    position.moving = status.pan_tilt_move == QLatin1String("MOVING") ||
                      status.zoom_move == QLatin1String("MOVING");
    if (status.zoom) {
        position.zoom = std::clamp(*status.zoom, 0.0, 1.0);
    }
    if (!status.pan || !status.tilt) {
        return position;
    }
    if (IsDegreeSpace(status.pan_tilt_space)) {
        position.degrees = true;
        position.pan = status.pan;
        position.tilt = status.tilt;
    } else if (node.pan_degrees && node.tilt_degrees) {
        position.degrees = true;
        position.pan = Scaled(*status.pan, *node.pan_degrees);
        position.tilt = Scaled(*status.tilt, *node.tilt_degrees);
    } else {
        position.pan = Scaled(*status.pan, {0.0, 1.0});
        position.tilt = Scaled(*status.tilt, {0.0, 1.0});
    }
    return position;
}

QString PositionText(const OnvifPosition& position) {
    QStringList parts;
    const auto axis = [&](const char* name, const std::optional<double>& value) {
        if (!value) {
            return;
        }
        parts << (position.degrees
                      ? QStringLiteral("%1 %2").arg(QLatin1String(name)).arg(*value, 0, 'f', 2)
                      : QStringLiteral("%1 %2%")
                            .arg(QLatin1String(name))
                            .arg(*value * kPercent, 0, 'f', 1));
    };
    axis("pan", position.pan);
    axis("tilt", position.tilt);
    if (position.zoom) {
        parts << QStringLiteral("zoom %1%").arg(*position.zoom * kPercent, 0, 'f', 1);
    }
    QString text = parts.join(QLatin1Char(' '));
    if (position.moving) {
        text += QStringLiteral(", moving");
    }
    return text;
}
