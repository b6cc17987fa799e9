#include "onvif/camera_reply.h"

#include <QXmlStreamWriter>

#include "onvif/onvif_namespaces.h"
#include "onvif/soap_envelope.h"

CameraReply Response(const QString& ns, const QString& name,
                     const std::function<void(QXmlStreamWriter&)>& content) {
    return {200, SoapEnvelope([&](QXmlStreamWriter& writer) {
                writer.writeStartElement(ns, name + QStringLiteral("Response"));
                if (content) {
                    content(writer);
                }
                writer.writeEndElement();
            })};
}

CameraReply Fault(const QString& subcode, const QString& reason, int status, bool receiver) {
    const QString& env = onvif_ns::kSoap12;
    return {status, SoapEnvelope([&](QXmlStreamWriter& writer) {
                writer.writeNamespace(onvif_ns::kError, QStringLiteral("ter"));
                writer.writeStartElement(env, QStringLiteral("Fault"));
                writer.writeStartElement(env, QStringLiteral("Code"));
                writer.writeTextElement(
                    env, QStringLiteral("Value"),
                    receiver ? QStringLiteral("s:Receiver") : QStringLiteral("s:Sender"));
                writer.writeStartElement(env, QStringLiteral("Subcode"));
                writer.writeTextElement(env, QStringLiteral("Value"),
                                        QStringLiteral("ter:") + subcode);
                writer.writeEndElement();
                writer.writeEndElement();
                writer.writeStartElement(env, QStringLiteral("Reason"));
                writer.writeStartElement(env, QStringLiteral("Text"));
                writer.writeAttribute(QStringLiteral("xml:lang"), QStringLiteral("en"));
                writer.writeCharacters(reason);
                writer.writeEndElement();
                writer.writeEndElement();
                writer.writeEndElement();
            })};
}
