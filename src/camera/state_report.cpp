/*
 * Writes what the cameras hear and how their state changes as lines of JSON. Frames are written as
 * the bus signals them, while states are written only when ReportChanges is called and finds a
 * difference from the last one kept for that address. The bus and the stream are held by
 * reference, so both must outlive the report.
 */
#include "state_report.h"

#include <cmath>

#include <QJsonArray>
#include <QJsonDocument>

#include "codec/codec_table.h"
#include "wire/frame_description.h"

namespace {

// Rounded to the decimals the report shows: a JSON number is written as short as it reads back,
// so 12.3 stays "12.3" and 1 stays "1".
double Rounded(double value, int decimals) {
    // For one decimal, 12.34 becomes 123.4, then 123, then 12.3.
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

// The time since the cameras started, to the millisecond.
double Time(double seconds) {
    return Rounded(seconds, 3);
}

void WriteLine(QTextStream& out, const QJsonObject& line) {
    out << QJsonDocument(line).toJson(QJsonDocument::Compact) << '\n';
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

QJsonObject StateFields(const CameraModel& camera, int bad_checksums) {
    QJsonArray aux;
    for (int output : camera.AuxOn()) {
        aux.append(output);
    }
    const CameraPose& pose = camera.Pose();
    return {
        {QStringLiteral("pan"), Rounded(pose.pan, 1)},
        {QStringLiteral("tilt"), Rounded(pose.tilt, 1)},
        {QStringLiteral("zoom"), Rounded(pose.zoom, 2)},
        {QStringLiteral("moving"), camera.Moving()},
        {QStringLiteral("mode"), ModeName(camera.Mode())},
        {QStringLiteral("aux"), aux},
        {QStringLiteral("menu"), camera.MenuOpen()},
        {QStringLiteral("focus"), Rounded(camera.Focus(), 2)},
        {QStringLiteral("iris"), Rounded(camera.Iris(), 2)},
        {QStringLiteral("bad_checksums"), bad_checksums},
    };
}

StateReport::StateReport(CameraBus& bus, QTextStream& out) : m_bus(bus), m_out(out) {
    connect(&bus, &CameraBus::FrameApplied, this, &StateReport::FrameApplied);
}

// Flushed at once, so a reader sees the frame without waiting for the next state report. The
// address base comes from the bus, so the description numbers Pelco-P cameras by the base in use
// there.
void StateReport::FrameApplied(int address, const WireFrame& frame) {
    WriteLine(m_out, {{QStringLiteral("t"), Time(m_bus.Now())},
                      {QStringLiteral("address"), address},
                      {QStringLiteral("frame"), FrameToHex(frame)},
                      {QStringLiteral("decoded"),
                       CodecFor(frame.GetProtocol())
                           .Describe(frame, m_bus.ProtocolHeard().pelco_p_address_base)}});
    m_out.flush();
}

void StateReport::ReportChanges() {
    m_bus.Tick();
    for (int address : m_bus.Addresses()) {
        const QJsonObject state = StateFields(*m_bus.Camera(address), m_bus.BadChecksums());
        // A new address starts with an empty object, which equals no state, so each camera is
        // reported the first time it is seen.
        QJsonObject& last = m_last_state[address];
        if (state == last) {
            continue;
        }
        // Kept before the time is added: with "t" in it, every later comparison would find a
        // change.
        last = state;
        QJsonObject line = state;
        line.insert(QStringLiteral("t"), Time(m_bus.Now()));
        line.insert(QStringLiteral("address"), address);
        WriteLine(m_out, line);
    }
    m_out.flush();
}
