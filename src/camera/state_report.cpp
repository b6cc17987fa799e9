#include "state_report.h"

#include <QRegularExpression>
#include <QStringList>

#include "protocol/frame_description.h"

namespace {

// A JSON string, quoted and escaped.
QString JsonString(const QString& text) {
    QString quoted = QStringLiteral("\"");
    for (const QChar c : text) {
        if (c == u'"' || c == u'\\') {
            quoted += u'\\';
            quoted += c;
        } else if (c.unicode() < 0x20) {
            quoted += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        } else {
            quoted += c;
        }
    }
    return quoted + u'"';
}

QString Number(double value, int decimals) {
    // Written with a dot whatever the locale, and without a trailing ".0".
    static const QRegularExpression trailing_zeros(QStringLiteral("\\.?0+$"));
    return QString::number(value, 'f', decimals).remove(trailing_zeros);
}

QString Time(double seconds) {
    return QString::number(seconds, 'f', 3);
}

}  // namespace

QString ModeName(CameraMode mode) {
    switch (mode) {
        case CameraMode::Idle:
            return QStringLiteral("idle");
        case CameraMode::Preset:
            return QStringLiteral("preset");
        case CameraMode::Scan:
            return QStringLiteral("scan");
        case CameraMode::Pan:
            return QStringLiteral("pan");
    }
    return {};
}

QString StateFields(const CameraModel& camera, int bad_checksums) {
    QStringList aux;
    for (int output : camera.AuxOn()) {
        aux << QString::number(output);
    }
    const CameraPose& pose = camera.Pose();
    return QStringLiteral(
               "\"pan\":%1,\"tilt\":%2,\"zoom\":%3,\"moving\":%4,\"mode\":%5,\"aux\":[%6],"
               "\"menu\":%7,\"focus\":%8,\"iris\":%9")
               .arg(Number(pose.pan, 1), Number(pose.tilt, 1), Number(pose.zoom, 2),
                    JsonString(camera.Moving()), JsonString(ModeName(camera.Mode())),
                    aux.join(QLatin1Char(',')),
                    camera.MenuOpen() ? QStringLiteral("true") : QStringLiteral("false"),
                    Number(camera.Focus(), 2), Number(camera.Iris(), 2)) +
           QStringLiteral(",\"bad_checksums\":%1").arg(bad_checksums);
}

StateReport::StateReport(CameraBus& bus, QTextStream& out) : m_bus(bus), m_out(out) {
    connect(&bus, &CameraBus::FrameApplied, this, &StateReport::FrameApplied);
}

void StateReport::FrameApplied(int address, const WireFrame& frame) {
    m_out << "{\"t\":" << Time(m_bus.Now()) << ",\"address\":" << address
          << ",\"frame\":" << JsonString(FrameToHex(frame)) << ",\"decoded\":"
          << JsonString(DescribeFrame(frame, m_bus.ProtocolHeard().pelco_p_address_base)) << "}\n";
    m_out.flush();
}

void StateReport::ReportChanges() {
    m_bus.Tick();
    for (int address : m_bus.Addresses()) {
        const QString state = StateFields(*m_bus.Camera(address), m_bus.BadChecksums());
        QString& last = m_last_state[address];
        if (state == last) {
            continue;
        }
        last = state;
        m_out << "{\"t\":" << Time(m_bus.Now()) << ",\"address\":" << address << ',' << state
              << "}\n";
    }
    m_out.flush();
}
