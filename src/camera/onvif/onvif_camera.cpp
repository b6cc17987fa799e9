#include "onvif/onvif_camera.h"

#include <cmath>

#include <QXmlStreamWriter>

#include "onvif/camera_descriptions.h"
#include "onvif/onvif_namespaces.h"
#include "onvif/xml_element.h"
#include "onvif/xs_duration.h"

namespace {

using onvif_ns::kDevice;
using onvif_ns::kImaging;
using onvif_ns::kMedia;
using onvif_ns::kPtz;
using onvif_ns::kSchema;
namespace describe = camera_descriptions;

constexpr int kSpeedScale = 1000;
const QUrl kInsideAddress(QStringLiteral("http://192.0.2.10:8081"));

Speed SpeedOf(const QString& text) {
    const double value = std::clamp(text.toDouble(), -1.0, 1.0);
    return {static_cast<int>(std::lround(value * kSpeedScale)), kSpeedScale};
}

void WriteDateTime(QXmlStreamWriter& writer, const char* name, const QDateTime& at) {
    writer.writeStartElement(kSchema, QLatin1String(name));
    writer.writeStartElement(kSchema, QStringLiteral("Time"));
    writer.writeTextElement(kSchema, QStringLiteral("Hour"), QString::number(at.time().hour()));
    writer.writeTextElement(kSchema, QStringLiteral("Minute"), QString::number(at.time().minute()));
    writer.writeTextElement(kSchema, QStringLiteral("Second"), QString::number(at.time().second()));
    writer.writeEndElement();
    writer.writeStartElement(kSchema, QStringLiteral("Date"));
    writer.writeTextElement(kSchema, QStringLiteral("Year"), QString::number(at.date().year()));
    writer.writeTextElement(kSchema, QStringLiteral("Month"), QString::number(at.date().month()));
    writer.writeTextElement(kSchema, QStringLiteral("Day"), QString::number(at.date().day()));
    writer.writeEndElement();
    writer.writeEndElement();
}

CameraReply NoProfile(const QString& token) {
    return Fault(QStringLiteral("NoProfile"), QStringLiteral("no profile \"%1\"").arg(token));
}

CameraReply NotSupported(const QString& name) {
    return Fault(QStringLiteral("ActionNotSupported"),
                 QStringLiteral("the camera has no %1").arg(name), 500, true);
}

bool IsTrue(const QString& text) {
    return text == QLatin1String("true") || text == QLatin1String("1");
}

}  // namespace

OnvifCamera::OnvifCamera(CameraBus& bus, OnvifQuirks quirks) : m_bus(bus), m_quirks(quirks) {
    for (QTimer* timer : {&m_pan_tilt_timeout, &m_zoom_timeout}) {
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
    }
    connect(&m_pan_tilt_timeout, &QTimer::timeout, this,
            [this] { m_bus.ApplyCommand(kAddress, Drive{}, DriveAxes::PanTilt); });
    connect(&m_zoom_timeout, &QTimer::timeout, this, [this] {
        m_bus.ApplyCommand(kAddress, Drive{}, DriveAxes::Zoom);
        m_zoom_moving = false;
    });
}

QDateTime OnvifCamera::Clock() const {
    const int local = m_quirks.local_time_as_utc ? kLocalOffsetSeconds : 0;
    return QDateTime::currentDateTimeUtc().addSecs(m_quirks.clock_off_seconds + local);
}

CameraReply OnvifCamera::Answer(const XmlElement& operation, const QUrl& base) {
    CameraReply reply = operation.ns == kDevice    ? Device(operation, base)
                        : operation.ns == kMedia   ? Media(operation, base)
                        : operation.ns == kPtz     ? Ptz(operation)
                        : operation.ns == kImaging ? Imaging(operation)
                                                   : NotSupported(operation.name);
    emit Answered(operation.name);
    return reply;
}

CameraReply OnvifCamera::Device(const XmlElement& operation, const QUrl& base) {
    const QString& name = operation.name;
    const QUrl named = m_quirks.wrong_xaddr ? kInsideAddress : base;
    if (name == QLatin1String("GetSystemDateAndTime")) {
        const QDateTime clock = Clock();
        return Response(kDevice, name, [&](QXmlStreamWriter& writer) {
            writer.writeStartElement(kDevice, QStringLiteral("SystemDateAndTime"));
            writer.writeTextElement(kSchema, QStringLiteral("DateTimeType"),
                                    QStringLiteral("Manual"));
            writer.writeTextElement(kSchema, QStringLiteral("DaylightSavings"),
                                    QStringLiteral("false"));
            writer.writeStartElement(kSchema, QStringLiteral("TimeZone"));
            writer.writeTextElement(
                kSchema, QStringLiteral("TZ"),
                m_quirks.local_time_as_utc ? QStringLiteral("EET-2") : QStringLiteral("UTC0"));
            writer.writeEndElement();
            WriteDateTime(writer, "UTCDateTime", clock);
            WriteDateTime(writer, "LocalDateTime", clock);
            writer.writeEndElement();
        });
    }
    if (name == QLatin1String("GetServices")) {
        return Response(kDevice, name,
                        [&](QXmlStreamWriter& writer) { describe::WriteServices(writer, named); });
    }
    if (name == QLatin1String("GetCapabilities")) {
        return Response(kDevice, name, [&](QXmlStreamWriter& writer) {
            describe::WriteCapabilities(writer, named);
        });
    }
    if (name == QLatin1String("GetDeviceInformation")) {
        return Response(kDevice, name, &describe::WriteDeviceInformation);
    }
    return NotSupported(name);
}

CameraReply OnvifCamera::Media(const XmlElement& operation, const QUrl& base) {
    const QString& name = operation.name;
    if (name == QLatin1String("GetProfiles")) {
        return Response(kMedia, name, &describe::WriteProfiles);
    }
    if (name == QLatin1String("GetVideoSources")) {
        return Response(kMedia, name, &describe::WriteVideoSources);
    }
    if (name == QLatin1String("GetSnapshotUri") || name == QLatin1String("GetStreamUri")) {
        const QString profile = operation.ChildText(QStringLiteral("ProfileToken"));
        if (profile != describe::kPtzProfile && profile != describe::kPlainProfile) {
            return NoProfile(profile);
        }
        QUrl uri = m_quirks.wrong_xaddr ? kInsideAddress : base;
        if (name == QLatin1String("GetStreamUri")) {
            uri.setScheme(QStringLiteral("rtsp"));
            uri.setPort(554);
        }
        uri.setPath(QStringLiteral("/snapshot/%1").arg(profile));
        return Response(kMedia, name, [&](QXmlStreamWriter& writer) {
            writer.writeStartElement(kMedia, QStringLiteral("MediaUri"));
            writer.writeTextElement(kSchema, QStringLiteral("Uri"), uri.toString());
            writer.writeTextElement(kSchema, QStringLiteral("InvalidAfterConnect"),
                                    QStringLiteral("false"));
            writer.writeTextElement(kSchema, QStringLiteral("InvalidAfterReboot"),
                                    QStringLiteral("false"));
            writer.writeTextElement(kSchema, QStringLiteral("Timeout"), QStringLiteral("PT0S"));
            writer.writeEndElement();
        });
    }
    return NotSupported(name);
}

CameraReply OnvifCamera::Ptz(const XmlElement& operation) {
    const QString& name = operation.name;
    if (name == QLatin1String("GetNodes") || name == QLatin1String("GetNode")) {
        return Response(kPtz, name, &describe::WriteNode);
    }
    if (name == QLatin1String("GetConfigurations")) {
        return Response(kPtz, name, &describe::WriteConfiguration);
    }
    if (name == QLatin1String("GetConfigurationOptions")) {
        return Response(kPtz, name, &describe::WriteConfigurationOptions);
    }
    const QString profile = operation.ChildText(QStringLiteral("ProfileToken"));
    if (profile != describe::kPtzProfile) {
        return NoProfile(profile);
    }
    if (name == QLatin1String("ContinuousMove")) {
        return ContinuousMove(operation);
    }
    if (name == QLatin1String("Stop")) {
        return Stop(operation);
    }
    if (name == QLatin1String("GetStatus")) {
        return Status();
    }
    if (name == QLatin1String("GetPresets")) {
        return Presets();
    }
    if (name == QLatin1String("SetPreset")) {
        return SetPreset(operation);
    }
    if (name == QLatin1String("GotoPreset")) {
        return PresetByToken(operation, PresetCommand::Action::Recall);
    }
    if (name == QLatin1String("RemovePreset")) {
        return PresetByToken(operation, PresetCommand::Action::Clear);
    }
    if (name == QLatin1String("GotoHomePosition")) {
        m_pan_tilt_timeout.stop();
        m_bus.ApplyCommand(kAddress, ResetCommand{});
        return Response(kPtz, name);
    }
    if (name == QLatin1String("SendAuxiliaryCommand")) {
        return Aux(operation);
    }
    return NotSupported(name);
}

CameraReply OnvifCamera::ContinuousMove(const XmlElement& operation) {
    const XmlElement* velocity = operation.Child(QStringLiteral("Velocity"));
    const XmlElement* pan_tilt =
        velocity == nullptr ? nullptr : velocity->Child(QStringLiteral("PanTilt"));
    const XmlElement* zoom =
        velocity == nullptr ? nullptr : velocity->Child(QStringLiteral("Zoom"));
    if (pan_tilt == nullptr && zoom == nullptr) {
        return Fault(QStringLiteral("InvalidArgVal"), QStringLiteral("no velocity"));
    }
    if (m_quirks.no_combined_move && pan_tilt != nullptr && zoom != nullptr) {
        return Fault(QStringLiteral("InvalidArgVal"),
                     QStringLiteral("pan-tilt and zoom cannot move at once"), 500, true);
    }
    const QString timeout_text = operation.ChildText(QStringLiteral("Timeout"));
    std::optional<double> timeout;
    if (!timeout_text.isEmpty()) {
        timeout = ParseDuration(timeout_text);
        if (!timeout || *timeout <= 0 || m_quirks.rejects_timeout ||
            (m_quirks.whole_seconds_only && *timeout != std::floor(*timeout))) {
            return Fault(QStringLiteral("InvalidArgVal"),
                         QStringLiteral("the Timeout %1 is not taken").arg(timeout_text), 500,
                         true);
        }
    }
    if (pan_tilt != nullptr) {
        Drive drive;
        drive.pan = SpeedOf(pan_tilt->Attribute(QStringLiteral("x")));
        drive.tilt = SpeedOf(pan_tilt->Attribute(QStringLiteral("y")));
        m_bus.ApplyCommand(kAddress, drive, DriveAxes::PanTilt);
        ArmTimeout(m_pan_tilt_timeout, drive.pan.IsZero() && drive.tilt.IsZero()
                                           ? std::optional<double>(0.0)
                                           : timeout);
    }
    if (zoom != nullptr) {
        Drive drive;
        drive.zoom = SpeedOf(zoom->Attribute(QStringLiteral("x")));
        m_bus.ApplyCommand(kAddress, drive, DriveAxes::Zoom);
        m_zoom_moving = !drive.zoom.IsZero();
        ArmTimeout(m_zoom_timeout, m_zoom_moving ? timeout : std::optional<double>(0.0));
    }
    return Response(kPtz, operation.name);
}

void OnvifCamera::ArmTimeout(QTimer& timer, std::optional<double> seconds) {
    timer.stop();
    // 0 is a still axis: nothing to end. No Timeout: the move runs until stopped.
    if (!seconds || *seconds <= 0 || m_quirks.ignores_timeout) {
        return;
    }
    timer.start(static_cast<int>(std::lround(*seconds * 1000)));
}

CameraReply OnvifCamera::Stop(const XmlElement& operation) {
    if (m_quirks.no_stop) {
        return NotSupported(QStringLiteral("Stop"));
    }
    // An axis left out is stopped, as the schema's defaults say.
    const QString pan_tilt = operation.ChildText(QStringLiteral("PanTilt"));
    const QString zoom = operation.ChildText(QStringLiteral("Zoom"));
    if (pan_tilt.isEmpty() || IsTrue(pan_tilt)) {
        m_pan_tilt_timeout.stop();
        m_bus.ApplyCommand(kAddress, Drive{}, DriveAxes::PanTilt);
    }
    if (zoom.isEmpty() || IsTrue(zoom)) {
        m_zoom_timeout.stop();
        m_bus.ApplyCommand(kAddress, Drive{}, DriveAxes::Zoom);
        m_zoom_moving = false;
    }
    return Response(kPtz, operation.name);
}

CameraReply OnvifCamera::Status() {
    m_bus.Tick();
    const CameraModel& model = *m_bus.Camera(kAddress);
    const CameraPose& pose = model.Pose();
    // The generic space's -1..1 over pan 0..360° and tilt 90° down (-1) to the horizon (1).
    const double x = pose.pan / 180.0 - 1.0;
    const double y = 1.0 - pose.tilt / 45.0;
    const double zoom = std::log(pose.zoom) / std::log(CameraModel::kHighestZoom);
    const bool moving = model.Moving() != QLatin1String("none");
    CameraReply reply = Response(kPtz, QStringLiteral("GetStatus"), [&](QXmlStreamWriter& writer) {
        writer.writeStartElement(kPtz, QStringLiteral("PTZStatus"));
        writer.writeStartElement(kSchema, QStringLiteral("Position"));
        writer.writeEmptyElement(kSchema, QStringLiteral("PanTilt"));
        writer.writeAttribute(QStringLiteral("x"), QString::number(x, 'f', 5));
        writer.writeAttribute(QStringLiteral("y"), QString::number(y, 'f', 5));
        writer.writeEmptyElement(kSchema, QStringLiteral("Zoom"));
        writer.writeAttribute(QStringLiteral("x"), QString::number(zoom, 'f', 5));
        writer.writeEndElement();
        writer.writeStartElement(kSchema, QStringLiteral("MoveStatus"));
        writer.writeTextElement(kSchema, QStringLiteral("PanTilt"),
                                moving ? QStringLiteral("MOVING") : QStringLiteral("IDLE"));
        writer.writeTextElement(kSchema, QStringLiteral("Zoom"),
                                m_zoom_moving ? QStringLiteral("MOVING") : QStringLiteral("IDLE"));
        writer.writeEndElement();
        writer.writeTextElement(kSchema, QStringLiteral("UtcTime"), Clock().toString(Qt::ISODate));
        writer.writeEndElement();
    });
    if (m_quirks.slow_status) {
        reply.delay = kSlowStatus;
    }
    return reply;
}

CameraReply OnvifCamera::Presets() {
    return Response(kPtz, QStringLiteral("GetPresets"), [&](QXmlStreamWriter& writer) {
        for (const auto& [token, preset] : m_presets) {
            if (!preset.listed) {
                continue;
            }
            writer.writeStartElement(kPtz, QStringLiteral("Preset"));
            writer.writeAttribute(QStringLiteral("token"), token);
            writer.writeTextElement(kSchema, QStringLiteral("Name"), preset.name);
            writer.writeEndElement();
        }
    });
}

CameraReply OnvifCamera::SetPreset(const XmlElement& operation) {
    QString token = operation.ChildText(QStringLiteral("PresetToken"));
    if (!token.isEmpty() && m_presets.count(token) == 0) {
        return Fault(QStringLiteral("NoToken"), QStringLiteral("no preset \"%1\"").arg(token));
    }
    if (token.isEmpty()) {
        if (m_next_preset > 255) {
            return Fault(QStringLiteral("TooManyPresets"), QStringLiteral("no room for a preset"),
                         500, true);
        }
        token = QStringLiteral("preset_%1").arg(m_next_preset);
        m_presets[token] = {m_next_preset++, {}, !m_quirks.presets_need_restart};
    }
    StoredPreset& preset = m_presets[token];
    preset.name = operation.ChildText(QStringLiteral("PresetName"));
    m_bus.ApplyCommand(kAddress, PresetCommand{PresetCommand::Action::Store, preset.number});
    return Response(kPtz, operation.name, [&](QXmlStreamWriter& writer) {
        writer.writeTextElement(kPtz, QStringLiteral("PresetToken"), token);
    });
}

CameraReply OnvifCamera::PresetByToken(const XmlElement& operation, PresetCommand::Action action) {
    const QString token = operation.ChildText(QStringLiteral("PresetToken"));
    const auto preset = m_presets.find(token);
    if (preset == m_presets.end()) {
        return Fault(QStringLiteral("NoToken"), QStringLiteral("no preset \"%1\"").arg(token));
    }
    if (action == PresetCommand::Action::Recall) {
        m_pan_tilt_timeout.stop();
    }
    PresetCommand command{action, preset->second.number};
    if (const XmlElement* speed = operation.Child(QStringLiteral("Speed"));
        speed != nullptr && action == PresetCommand::Action::Recall) {
        // The generic speed space (0..1), kept to the thousandth.
        if (const XmlElement* pan_tilt = speed->Child(QStringLiteral("PanTilt"))) {
            const double share = pan_tilt->Attribute(QStringLiteral("x")).toDouble();
            command.speed = Speed(static_cast<int>(std::lround(share * 1000.0)), 1000);
        }
    }
    m_bus.ApplyCommand(kAddress, command);
    if (action == PresetCommand::Action::Clear) {
        m_presets.erase(preset);
    }
    return Response(kPtz, operation.name);
}

CameraReply OnvifCamera::Aux(const XmlElement& operation) {
    const QString data = operation.ChildText(QStringLiteral("AuxiliaryData"));
    const qsizetype index = describe::kAuxCommands.indexOf(data);
    if (index < 0) {
        return Fault(QStringLiteral("InvalidArgVal"),
                     QStringLiteral("no auxiliary command \"%1\"").arg(data));
    }
    // The commands come in On/Off pairs: AUX 1 the first pair, AUX 2 the second.
    m_bus.ApplyCommand(kAddress, AuxCommand{index % 2 == 0, static_cast<int>(index / 2) + 1});
    return Response(kPtz, operation.name, [&](QXmlStreamWriter& writer) {
        writer.writeTextElement(kPtz, QStringLiteral("AuxiliaryResponse"), data);
    });
}

CameraReply OnvifCamera::Imaging(const XmlElement& operation) {
    const QString source = operation.ChildText(QStringLiteral("VideoSourceToken"));
    if (source != describe::kVideoSource) {
        return Fault(QStringLiteral("NoSource"),
                     QStringLiteral("no video source \"%1\"").arg(source));
    }
    Drive drive;
    if (operation.name == QLatin1String("Move")) {
        const XmlElement* focus = operation.Child(QStringLiteral("Focus"));
        const XmlElement* continuous =
            focus == nullptr ? nullptr : focus->Child(QStringLiteral("Continuous"));
        if (continuous == nullptr) {
            return Fault(QStringLiteral("InvalidArgVal"),
                         QStringLiteral("only a continuous focus move is supported"));
        }
        drive.focus = SpeedOf(continuous->ChildText(QStringLiteral("Speed")));
    } else if (operation.name != QLatin1String("Stop")) {
        return NotSupported(operation.name);
    }
    m_bus.ApplyCommand(kAddress, drive, DriveAxes::Focus);
    return Response(kImaging, operation.name);
}
