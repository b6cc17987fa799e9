#include "onvif/onvif_requests.h"

#include <QStringList>
#include <QXmlStreamWriter>

#include "onvif/onvif_namespaces.h"
#include "onvif/xs_duration.h"

namespace {

using onvif_ns::kDevice;
using onvif_ns::kImaging;
using onvif_ns::kMedia;
using onvif_ns::kPtz;
using onvif_ns::kSchema;

// An operation whose body is its element alone, or with text children in order.
OnvifOperation Simple(OnvifService service, const QString& ns, const QString& name,
                      const QList<QPair<QString, QString>>& fields = {}) {
    return {service,
            name,
            [ns, name, fields](QXmlStreamWriter& writer) {
                writer.writeStartElement(ns, name);
                for (const auto& [field, value] : fields) {
                    writer.writeTextElement(ns, field, value);
                }
                writer.writeEndElement();
            },
            {}};
}

OnvifOperation PtzWithProfile(const QString& name, const QString& profile,
                              QList<QPair<QString, QString>> more = {}) {
    more.prepend({QStringLiteral("ProfileToken"), profile});
    return Simple(OnvifService::Ptz, kPtz, name, more);
}

void WriteVelocity(QXmlStreamWriter& writer, const PtzVelocity& velocity) {
    writer.writeStartElement(kPtz, QStringLiteral("Velocity"));
    if (velocity.pan_tilt) {
        writer.writeEmptyElement(kSchema, QStringLiteral("PanTilt"));
        writer.writeAttribute(QStringLiteral("x"), OnvifNumber(velocity.pan_tilt->x));
        writer.writeAttribute(QStringLiteral("y"), OnvifNumber(velocity.pan_tilt->y));
    }
    if (velocity.zoom) {
        writer.writeEmptyElement(kSchema, QStringLiteral("Zoom"));
        writer.writeAttribute(QStringLiteral("x"), OnvifNumber(*velocity.zoom));
    }
    writer.writeEndElement();
}

QString Bool(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

}  // namespace

QString VelocityText(const PtzVelocity& velocity) {
    const bool zoom_moves = velocity.zoom && *velocity.zoom != 0.0;
    const bool pan_tilt_rests =
        velocity.pan_tilt && velocity.pan_tilt->x == 0.0 && velocity.pan_tilt->y == 0.0;
    QStringList parts;
    if (velocity.pan_tilt && !(pan_tilt_rests && zoom_moves)) {
        parts << QStringLiteral("pan %1 tilt %2")
                     .arg(velocity.pan_tilt->x, 0, 'f', 2)
                     .arg(velocity.pan_tilt->y, 0, 'f', 2);
    }
    if (velocity.zoom && (zoom_moves || !velocity.pan_tilt)) {
        parts << QStringLiteral("zoom %1").arg(*velocity.zoom, 0, 'f', 2);
    }
    return parts.join(QLatin1Char(' '));
}

QString OnvifNumber(double value) {
    QString text = QString::number(value, 'f', 4);
    while (text.endsWith(QLatin1Char('0'))) {
        text.chop(1);
    }
    if (text.endsWith(QLatin1Char('.'))) {
        text.chop(1);
    }
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

namespace onvif_requests {

OnvifOperation GetSystemDateAndTime() {
    return Simple(OnvifService::Device, kDevice, QStringLiteral("GetSystemDateAndTime"));
}

OnvifOperation GetServices() {
    return Simple(OnvifService::Device, kDevice, QStringLiteral("GetServices"),
                  {{QStringLiteral("IncludeCapability"), QStringLiteral("false")}});
}

OnvifOperation GetCapabilities() {
    return Simple(OnvifService::Device, kDevice, QStringLiteral("GetCapabilities"),
                  {{QStringLiteral("Category"), QStringLiteral("All")}});
}

OnvifOperation GetProfiles() {
    return Simple(OnvifService::Media, kMedia, QStringLiteral("GetProfiles"));
}

OnvifOperation GetSnapshotUri(const QString& profile) {
    return Simple(OnvifService::Media, kMedia, QStringLiteral("GetSnapshotUri"),
                  {{QStringLiteral("ProfileToken"), profile}});
}

OnvifOperation GetConfigurationOptions(const QString& configuration) {
    return Simple(OnvifService::Ptz, kPtz, QStringLiteral("GetConfigurationOptions"),
                  {{QStringLiteral("ConfigurationToken"), configuration}});
}

OnvifOperation GetNodes() {
    return Simple(OnvifService::Ptz, kPtz, QStringLiteral("GetNodes"));
}

OnvifOperation ContinuousMove(const QString& profile, const PtzVelocity& velocity,
                              std::optional<int> timeout_seconds) {
    const QString name = QStringLiteral("ContinuousMove");
    return {OnvifService::Ptz, name,
            [=](QXmlStreamWriter& writer) {
                writer.writeStartElement(kPtz, name);
                writer.writeTextElement(kPtz, QStringLiteral("ProfileToken"), profile);
                WriteVelocity(writer, velocity);
                if (timeout_seconds) {
                    writer.writeTextElement(kPtz, QStringLiteral("Timeout"),
                                            WholeSecondsDuration(*timeout_seconds));
                }
                writer.writeEndElement();
            },
            VelocityText(velocity)};
}

OnvifOperation Stop(const QString& profile, bool pan_tilt, bool zoom) {
    return PtzWithProfile(
        QStringLiteral("Stop"), profile,
        {{QStringLiteral("PanTilt"), Bool(pan_tilt)}, {QStringLiteral("Zoom"), Bool(zoom)}});
}

OnvifOperation GetStatus(const QString& profile) {
    return PtzWithProfile(QStringLiteral("GetStatus"), profile);
}

OnvifOperation GetPresets(const QString& profile) {
    return PtzWithProfile(QStringLiteral("GetPresets"), profile);
}

OnvifOperation SetPreset(const QString& profile, const QString& name, const QString& token) {
    QList<QPair<QString, QString>> fields{{QStringLiteral("PresetName"), name}};
    if (!token.isEmpty()) {
        fields.append({QStringLiteral("PresetToken"), token});
    }
    OnvifOperation operation = PtzWithProfile(QStringLiteral("SetPreset"), profile, fields);
    operation.detail = QStringLiteral("name %1").arg(name);
    return operation;
}

OnvifOperation GotoPreset(const QString& profile, const QString& token,
                          std::optional<double> speed) {
    OnvifOperation operation = PtzWithProfile(QStringLiteral("GotoPreset"), profile,
                                              {{QStringLiteral("PresetToken"), token}});
    operation.detail = QStringLiteral("token %1").arg(token);
    if (!speed) {
        return operation;
    }
    const QString name = QStringLiteral("GotoPreset");
    operation.body = [=](QXmlStreamWriter& writer) {
        writer.writeStartElement(kPtz, name);
        writer.writeTextElement(kPtz, QStringLiteral("ProfileToken"), profile);
        writer.writeTextElement(kPtz, QStringLiteral("PresetToken"), token);
        writer.writeStartElement(kPtz, QStringLiteral("Speed"));
        writer.writeEmptyElement(kSchema, QStringLiteral("PanTilt"));
        writer.writeAttribute(QStringLiteral("x"), OnvifNumber(*speed));
        writer.writeAttribute(QStringLiteral("y"), OnvifNumber(*speed));
        writer.writeEndElement();
        writer.writeEndElement();
    };
    operation.detail += QStringLiteral(", speed %1").arg(OnvifNumber(*speed));
    return operation;
}

OnvifOperation RemovePreset(const QString& profile, const QString& token) {
    OnvifOperation operation = PtzWithProfile(QStringLiteral("RemovePreset"), profile,
                                              {{QStringLiteral("PresetToken"), token}});
    operation.detail = QStringLiteral("token %1").arg(token);
    return operation;
}

OnvifOperation GotoHomePosition(const QString& profile) {
    return PtzWithProfile(QStringLiteral("GotoHomePosition"), profile);
}

OnvifOperation SendAuxiliaryCommand(const QString& profile, const QString& data) {
    OnvifOperation operation = PtzWithProfile(QStringLiteral("SendAuxiliaryCommand"), profile,
                                              {{QStringLiteral("AuxiliaryData"), data}});
    operation.detail = data;
    return operation;
}

OnvifOperation FocusMove(const QString& video_source, double speed) {
    const QString name = QStringLiteral("Move");
    return {OnvifService::Imaging, name,
            [=](QXmlStreamWriter& writer) {
                writer.writeStartElement(kImaging, name);
                writer.writeTextElement(kImaging, QStringLiteral("VideoSourceToken"), video_source);
                writer.writeStartElement(kImaging, QStringLiteral("Focus"));
                writer.writeStartElement(kSchema, QStringLiteral("Continuous"));
                writer.writeTextElement(kSchema, QStringLiteral("Speed"), OnvifNumber(speed));
                writer.writeEndElement();
                writer.writeEndElement();
                writer.writeEndElement();
            },
            QStringLiteral("focus %1").arg(speed, 0, 'f', 2)};
}

OnvifOperation FocusStop(const QString& video_source) {
    return Simple(OnvifService::Imaging, kImaging, QStringLiteral("Stop"),
                  {{QStringLiteral("VideoSourceToken"), video_source}});
}

}  // namespace onvif_requests
