#include "onvif/soap_reply.h"

#include <utility>

#include "onvif/onvif_namespaces.h"

namespace {

bool IsEnvelopeNamespace(const QString& ns) {
    return ns == onvif_ns::kSoap12 || ns == onvif_ns::kSoap11;
}

// SOAP 1.2: Code/Value, Code/Subcode/Value (nested), Reason/Text. SOAP 1.1: faultcode,
// faultstring.
SoapFault ReadFault(const XmlElement& fault) {
    SoapFault read;
    if (const XmlElement* code = fault.Child(QStringLiteral("Code"))) {
        read.code = code->ChildText(QStringLiteral("Value"));
        for (const XmlElement* subcode = code->Child(QStringLiteral("Subcode")); subcode != nullptr;
             subcode = subcode->Child(QStringLiteral("Subcode"))) {
            const QString value = subcode->ChildText(QStringLiteral("Value"));
            if (!value.isEmpty()) {
                read.subcodes << value;
            }
        }
    } else {
        read.code = fault.ChildText(QStringLiteral("faultcode"));
    }
    if (const XmlElement* reason = fault.Child(QStringLiteral("Reason"))) {
        read.reason = reason->ChildText(QStringLiteral("Text"));
    } else {
        read.reason = fault.ChildText(QStringLiteral("faultstring"));
    }
    return read;
}

}  // namespace

SoapReply ReadSoapReply(const QByteArray& bytes, const XmlLimits& limits) {
    SoapReply reply;
    XmlDocument document = ReadXml(bytes, limits);
    if (!document.root) {
        reply.error = document.error;
        return reply;
    }
    XmlElement& root = *document.root;
    if (root.name != QLatin1String("Envelope") || !IsEnvelopeNamespace(root.ns)) {
        reply.error = QStringLiteral("XML but no SOAP envelope (its root is %1)").arg(root.name);
        return reply;
    }
    XmlElement* body = nullptr;
    for (XmlElement& child : root.children) {
        if (child.Is(root.ns, QStringLiteral("Body"))) {
            body = &child;
            break;
        }
    }
    if (body == nullptr) {
        reply.error = QStringLiteral("a SOAP envelope without a body");
        return reply;
    }
    if (const XmlElement* fault = body->Child(QStringLiteral("Fault"), root.ns)) {
        reply.fault = ReadFault(*fault);
        return reply;
    }
    if (body->children.empty()) {
        reply.error = QStringLiteral("an empty SOAP body");
        return reply;
    }
    reply.answer = std::move(body->children.front());
    return reply;
}
