#include "onvif/camera_descriptions.h"

#include <optional>
#include <utility>

#include <QStringList>
#include <QXmlStreamWriter>

#include "onvif/onvif_namespaces.h"

namespace camera_descriptions {

namespace {

using onvif_ns::kDevice;
using onvif_ns::kMedia;
using onvif_ns::kPtz;
using onvif_ns::kSchema;

const QString kGenericPosition =
    QStringLiteral("http://www.onvif.org/ver10/tptz/PanTiltSpaces/PositionGenericSpace");
// Pan 0..360° clockwise, tilt from 90° below the horizon up to it: what the generic space's
// -1..1 stand for on this camera.
const QString kDegreePosition =
    QStringLiteral("http://www.onvif.org/ver10/tptz/PanTiltSpaces/SphericalPositionSpaceDegrees");
const QString kGenericZoomPosition =
    QStringLiteral("http://www.onvif.org/ver10/tptz/ZoomSpaces/PositionGenericSpace");
const QString kGenericVelocity =
    QStringLiteral("http://www.onvif.org/ver10/tptz/PanTiltSpaces/VelocityGenericSpace");
const QString kGenericZoomVelocity =
    QStringLiteral("http://www.onvif.org/ver10/tptz/ZoomSpaces/VelocityGenericSpace");

void Range(QXmlStreamWriter& writer, const char* name, double min, double max) {
    writer.writeStartElement(kSchema, QLatin1String(name));
    writer.writeTextElement(kSchema, QStringLiteral("Min"), QString::number(min));
    writer.writeTextElement(kSchema, QStringLiteral("Max"), QString::number(max));
    writer.writeEndElement();
}

void Space(QXmlStreamWriter& writer, const char* name, const QString& uri, double x_min,
           double x_max, std::optional<std::pair<double, double>> y = std::nullopt) {
    writer.writeStartElement(kSchema, QLatin1String(name));
    writer.writeTextElement(kSchema, QStringLiteral("URI"), uri);
    Range(writer, "XRange", x_min, x_max);
    if (y) {
        Range(writer, "YRange", y->first, y->second);
    }
    writer.writeEndElement();
}

void WriteSpaces(QXmlStreamWriter& writer, bool with_positions) {
    if (with_positions) {
        Space(writer, "AbsolutePanTiltPositionSpace", kGenericPosition, -1, 1, {{-1, 1}});
        Space(writer, "AbsolutePanTiltPositionSpace", kDegreePosition, 0, 360, {{-90, 0}});
        Space(writer, "AbsoluteZoomPositionSpace", kGenericZoomPosition, 0, 1);
    }
    Space(writer, "ContinuousPanTiltVelocitySpace", kGenericVelocity, -1, 1, {{-1, 1}});
    Space(writer, "ContinuousZoomVelocitySpace", kGenericZoomVelocity, -1, 1);
}

void Service(QXmlStreamWriter& writer, const QString& ns, const QUrl& url) {
    writer.writeStartElement(kDevice, QStringLiteral("Service"));
    writer.writeTextElement(kDevice, QStringLiteral("Namespace"), ns);
    writer.writeTextElement(kDevice, QStringLiteral("XAddr"), url.toString());
    writer.writeStartElement(kDevice, QStringLiteral("Version"));
    writer.writeTextElement(kSchema, QStringLiteral("Major"), QStringLiteral("2"));
    writer.writeTextElement(kSchema, QStringLiteral("Minor"), QStringLiteral("0"));
    writer.writeEndElement();
    writer.writeEndElement();
}

void Capability(QXmlStreamWriter& writer, const char* name, const QUrl& url) {
    writer.writeStartElement(kSchema, QLatin1String(name));
    writer.writeTextElement(kSchema, QStringLiteral("XAddr"), url.toString());
    writer.writeEndElement();
}

void Profile(QXmlStreamWriter& writer, const QString& token, const QString& name, bool ptz) {
    writer.writeStartElement(kMedia, QStringLiteral("Profiles"));
    writer.writeAttribute(QStringLiteral("fixed"), QStringLiteral("true"));
    writer.writeAttribute(QStringLiteral("token"), token);
    writer.writeTextElement(kSchema, QStringLiteral("Name"), name);
    writer.writeStartElement(kSchema, QStringLiteral("VideoSourceConfiguration"));
    writer.writeAttribute(QStringLiteral("token"), QStringLiteral("video_source_configuration_1"));
    writer.writeTextElement(kSchema, QStringLiteral("Name"), QStringLiteral("Video source"));
    writer.writeTextElement(kSchema, QStringLiteral("UseCount"), QStringLiteral("2"));
    writer.writeTextElement(kSchema, QStringLiteral("SourceToken"), kVideoSource);
    writer.writeEmptyElement(kSchema, QStringLiteral("Bounds"));
    writer.writeAttribute(QStringLiteral("height"), QStringLiteral("1080"));
    writer.writeAttribute(QStringLiteral("width"), QStringLiteral("1920"));
    writer.writeAttribute(QStringLiteral("y"), QStringLiteral("0"));
    writer.writeAttribute(QStringLiteral("x"), QStringLiteral("0"));
    writer.writeEndElement();
    // Clients pick a profile for each video source by its encoder.
    writer.writeStartElement(kSchema, QStringLiteral("VideoEncoderConfiguration"));
    writer.writeAttribute(QStringLiteral("token"), token + QStringLiteral("_encoder"));
    writer.writeTextElement(kSchema, QStringLiteral("Name"), name);
    writer.writeTextElement(kSchema, QStringLiteral("UseCount"), QStringLiteral("1"));
    writer.writeTextElement(kSchema, QStringLiteral("Encoding"), QStringLiteral("H264"));
    writer.writeStartElement(kSchema, QStringLiteral("Resolution"));
    writer.writeTextElement(kSchema, QStringLiteral("Width"), ptz ? "1920" : "640");
    writer.writeTextElement(kSchema, QStringLiteral("Height"), ptz ? "1080" : "360");
    writer.writeEndElement();
    writer.writeTextElement(kSchema, QStringLiteral("Quality"), QStringLiteral("5"));
    writer.writeStartElement(kSchema, QStringLiteral("RateControl"));
    writer.writeTextElement(kSchema, QStringLiteral("FrameRateLimit"), QStringLiteral("25"));
    writer.writeTextElement(kSchema, QStringLiteral("EncodingInterval"), QStringLiteral("1"));
    writer.writeTextElement(kSchema, QStringLiteral("BitrateLimit"), QStringLiteral("4096"));
    writer.writeEndElement();
    writer.writeStartElement(kSchema, QStringLiteral("H264"));
    writer.writeTextElement(kSchema, QStringLiteral("GovLength"), QStringLiteral("50"));
    writer.writeTextElement(kSchema, QStringLiteral("H264Profile"), QStringLiteral("Main"));
    writer.writeEndElement();
    // The schema asks for these two even of a camera that never multicasts.
    writer.writeStartElement(kSchema, QStringLiteral("Multicast"));
    writer.writeStartElement(kSchema, QStringLiteral("Address"));
    writer.writeTextElement(kSchema, QStringLiteral("Type"), QStringLiteral("IPv4"));
    writer.writeTextElement(kSchema, QStringLiteral("IPv4Address"), QStringLiteral("0.0.0.0"));
    writer.writeEndElement();
    writer.writeTextElement(kSchema, QStringLiteral("Port"), QStringLiteral("0"));
    writer.writeTextElement(kSchema, QStringLiteral("TTL"), QStringLiteral("1"));
    writer.writeTextElement(kSchema, QStringLiteral("AutoStart"), QStringLiteral("false"));
    writer.writeEndElement();
    writer.writeTextElement(kSchema, QStringLiteral("SessionTimeout"), QStringLiteral("PT60S"));
    writer.writeEndElement();
    if (ptz) {
        WriteConfiguration(writer);
    }
    writer.writeEndElement();
}

}  // namespace

QUrl ServiceUrl(const QUrl& base, const QString& name) {
    QUrl url = base;
    url.setPath(QStringLiteral("/onvif/%1_service").arg(name));
    return url;
}

void WriteServices(QXmlStreamWriter& writer, const QUrl& base) {
    Service(writer, kDevice, ServiceUrl(base, QStringLiteral("device")));
    Service(writer, kMedia, ServiceUrl(base, QStringLiteral("media")));
    Service(writer, kPtz, ServiceUrl(base, QStringLiteral("ptz")));
    Service(writer, onvif_ns::kImaging, ServiceUrl(base, QStringLiteral("imaging")));
}

void WriteCapabilities(QXmlStreamWriter& writer, const QUrl& base) {
    writer.writeStartElement(kDevice, QStringLiteral("Capabilities"));
    Capability(writer, "Device", ServiceUrl(base, QStringLiteral("device")));
    Capability(writer, "Imaging", ServiceUrl(base, QStringLiteral("imaging")));
    Capability(writer, "Media", ServiceUrl(base, QStringLiteral("media")));
    Capability(writer, "PTZ", ServiceUrl(base, QStringLiteral("ptz")));
    writer.writeEndElement();
}

void WriteProfiles(QXmlStreamWriter& writer) {
    Profile(writer, kPlainProfile, QStringLiteral("Second stream"), false);
    Profile(writer, kPtzProfile, QStringLiteral("Main stream"), true);
}

void WriteVideoSources(QXmlStreamWriter& writer) {
    writer.writeStartElement(kMedia, QStringLiteral("VideoSources"));
    writer.writeAttribute(QStringLiteral("token"), kVideoSource);
    writer.writeTextElement(kSchema, QStringLiteral("Framerate"), QStringLiteral("25"));
    writer.writeStartElement(kSchema, QStringLiteral("Resolution"));
    writer.writeTextElement(kSchema, QStringLiteral("Width"), QStringLiteral("1920"));
    writer.writeTextElement(kSchema, QStringLiteral("Height"), QStringLiteral("1080"));
    writer.writeEndElement();
    writer.writeEndElement();
}

void WriteNode(QXmlStreamWriter& writer) {
    writer.writeStartElement(kPtz, QStringLiteral("PTZNode"));
    writer.writeAttribute(QStringLiteral("token"), kPtzNode);
    writer.writeTextElement(kSchema, QStringLiteral("Name"), QStringLiteral("Dome"));
    writer.writeStartElement(kSchema, QStringLiteral("SupportedPTZSpaces"));
    WriteSpaces(writer, true);
    writer.writeEndElement();
    writer.writeTextElement(kSchema, QStringLiteral("MaximumNumberOfPresets"),
                            QStringLiteral("255"));
    writer.writeTextElement(kSchema, QStringLiteral("HomeSupported"), QStringLiteral("true"));
    for (const QString& command : kAuxCommands) {
        writer.writeTextElement(kSchema, QStringLiteral("AuxiliaryCommands"), command);
    }
    writer.writeEndElement();
}

void WriteConfiguration(QXmlStreamWriter& writer) {
    writer.writeStartElement(kSchema, QStringLiteral("PTZConfiguration"));
    writer.writeAttribute(QStringLiteral("token"), kPtzConfiguration);
    writer.writeTextElement(kSchema, QStringLiteral("Name"), QStringLiteral("PTZ"));
    writer.writeTextElement(kSchema, QStringLiteral("UseCount"), QStringLiteral("1"));
    writer.writeTextElement(kSchema, QStringLiteral("NodeToken"), kPtzNode);
    writer.writeTextElement(kSchema, QStringLiteral("DefaultContinuousPanTiltVelocitySpace"),
                            kGenericVelocity);
    writer.writeTextElement(kSchema, QStringLiteral("DefaultContinuousZoomVelocitySpace"),
                            kGenericZoomVelocity);
    writer.writeTextElement(kSchema, QStringLiteral("DefaultPTZTimeout"), QStringLiteral("PT5S"));
    writer.writeEndElement();
}

void WriteConfigurationOptions(QXmlStreamWriter& writer) {
    writer.writeStartElement(kPtz, QStringLiteral("PTZConfigurationOptions"));
    writer.writeStartElement(kSchema, QStringLiteral("Spaces"));
    WriteSpaces(writer, false);
    writer.writeEndElement();
    writer.writeStartElement(kSchema, QStringLiteral("PTZTimeout"));
    writer.writeTextElement(kSchema, QStringLiteral("Min"), QStringLiteral("PT1S"));
    writer.writeTextElement(kSchema, QStringLiteral("Max"), QStringLiteral("PT60S"));
    writer.writeEndElement();
    writer.writeEndElement();
}

void WriteDeviceInformation(QXmlStreamWriter& writer) {
    const QList<QPair<QString, QString>> fields{
        {QStringLiteral("Manufacturer"), QStringLiteral("Talvero")},
        {QStringLiteral("Model"), QStringLiteral("Virtual ONVIF dome")},
        {QStringLiteral("FirmwareVersion"), QStringLiteral("1.0")},
        {QStringLiteral("SerialNumber"), QStringLiteral("0001")},
        {QStringLiteral("HardwareId"), QStringLiteral("talvero-camera")},
    };
    for (const auto& [name, value] : fields) {
        writer.writeTextElement(kDevice, name, value);
    }
}

}  // namespace camera_descriptions
