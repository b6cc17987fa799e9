#include "onvif/soap_envelope.h"

#include <QXmlStreamWriter>

#include "onvif/onvif_namespaces.h"

QByteArray SoapEnvelope(const SoapBodyWriter& write_body,
                        const std::optional<UsernameToken>& token) {
    QByteArray bytes;
    QXmlStreamWriter writer(&bytes);
    writer.writeStartDocument();
    writer.writeNamespace(onvif_ns::kSoap12, QStringLiteral("s"));
    writer.writeNamespace(onvif_ns::kSchema, QStringLiteral("tt"));
    writer.writeNamespace(onvif_ns::kDevice, QStringLiteral("tds"));
    writer.writeNamespace(onvif_ns::kMedia, QStringLiteral("trt"));
    writer.writeNamespace(onvif_ns::kPtz, QStringLiteral("tptz"));
    writer.writeNamespace(onvif_ns::kImaging, QStringLiteral("timg"));
    writer.writeStartElement(onvif_ns::kSoap12, QStringLiteral("Envelope"));
    if (token) {
        writer.writeNamespace(onvif_ns::kWsse, QStringLiteral("wsse"));
        writer.writeNamespace(onvif_ns::kWsu, QStringLiteral("wsu"));
        writer.writeStartElement(onvif_ns::kSoap12, QStringLiteral("Header"));
        WriteSecurityHeader(writer, *token);
        writer.writeEndElement();
    }
    writer.writeStartElement(onvif_ns::kSoap12, QStringLiteral("Body"));
    write_body(writer);
    writer.writeEndElement();
    writer.writeEndElement();
    writer.writeEndDocument();
    return bytes;
}
