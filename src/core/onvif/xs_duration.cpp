#include "onvif/xs_duration.h"

#include <QRegularExpression>

std::optional<double> ParseDuration(const QString& text) {
    static const QRegularExpression duration_pattern(QStringLiteral(
        R"(^(-)?P(?:0+Y)?(?:0+M)?(?:(\d+)D)?(?:T(?:(\d+)H)?(?:(\d+)M)?(?:(\d+(?:\.\d*)?|\.\d+)S)?)?$)"));
    const QString trimmed = text.trimmed();
    const QRegularExpressionMatch match = duration_pattern.match(trimmed);
    if (!match.hasMatch() || trimmed == QLatin1String("P") || trimmed.endsWith(QLatin1Char('T'))) {
        return std::nullopt;
    }
    const double seconds = match.captured(2).toDouble() * 86400.0 +
                           match.captured(3).toDouble() * 3600.0 +
                           match.captured(4).toDouble() * 60.0 + match.captured(5).toDouble();
    return match.captured(1).isEmpty() ? seconds : -seconds;
}

QString WholeSecondsDuration(int seconds) {
    return QStringLiteral("PT%1S").arg(seconds);
}
