#include "onvif/soap_envelope.h"

#include <QXmlStreamWriter>

#include "onvif/onvif_namespaces.h"

QByteArray SoapMessage(const SoapNamespaces& namespaces, const SoapBodyWriter& write_header,
                       const SoapBodyWriter& write_body) {
    QByteArray bytes;
    QXmlStreamWriter writer(&bytes);
    writer.writeStartDocument();
    writer.writeNamespace(onvif_ns::kSoap12, QStringLiteral("s"));
    for (const auto& [uri, prefix] : namespaces) {
        writer.writeNamespace(uri, prefix);
    }
    writer.writeStartElement(onvif_ns::kSoap12, QStringLiteral("Envelope"));
    if (write_header) {
        writer.writeStartElement(onvif_ns::kSoap12, QStringLiteral("Header"));
        write_header(writer);
        writer.writeEndElement();
    }
    writer.writeStartElement(onvif_ns::kSoap12, QStringLiteral("Body"));
    write_body(writer);
    writer.writeEndElement();
    writer.writeEndElement();
    writer.writeEndDocument();
    return bytes;
}

QByteArray SoapEnvelope(const SoapBodyWriter& write_body,
                        const std::optional<UsernameToken>& token) {
    SoapNamespaces namespaces{
        {onvif_ns::kSchema, QStringLiteral("tt")},    {onvif_ns::kDevice, QStringLiteral("tds")},
        {onvif_ns::kMedia, QStringLiteral("trt")},    {onvif_ns::kPtz, QStringLiteral("tptz")},
        {onvif_ns::kImaging, QStringLiteral("timg")},
    };
    SoapBodyWriter header;
    if (token) {
        namespaces.append({onvif_ns::kWsse, QStringLiteral("wsse")});
        namespaces.append({onvif_ns::kWsu, QStringLiteral("wsu")});
        header = [&token](QXmlStreamWriter& writer) { WriteSecurityHeader(writer, *token); };
    }
    return SoapMessage(namespaces, header, write_body);
}
