#include "onvif/ws_discovery.h"

#include <functional>

#include <QRegularExpression>
#include <QUuid>
#include <QXmlStreamWriter>

#include "onvif/onvif_namespaces.h"
#include "onvif/soap_envelope.h"
#include "onvif/xml_reader.h"

namespace ws_discovery {

namespace {

const QString kProbeAction =
    QStringLiteral("http://schemas.xmlsoap.org/ws/2005/04/discovery/Probe");
const QString kMatchesAction =
    QStringLiteral("http://schemas.xmlsoap.org/ws/2005/04/discovery/ProbeMatches");
const QString kDiscoveryTo = QStringLiteral("urn:schemas-xmlsoap-org:ws:2005:04:discovery");
const QString kAnonymous =
    QStringLiteral("http://schemas.xmlsoap.org/ws/2004/08/addressing/role/anonymous");
const QString kTransmitter = QStringLiteral("dn:NetworkVideoTransmitter");
// A datagram is small; anything larger is no discovery message.
constexpr qsizetype kMaxDatagram = qsizetype{64} * 1024;

using HeaderFields = QList<QPair<QString, QString>>;

QByteArray Message(const HeaderFields& header, const SoapBodyWriter& body) {
    return SoapMessage(
        {{onvif_ns::kAddressing, QStringLiteral("a")},
         {onvif_ns::kDiscovery, QStringLiteral("d")},
         {onvif_ns::kNetwork, QStringLiteral("dn")}},
        [&header](QXmlStreamWriter& writer) {
            for (const auto& [name, value] : header) {
                writer.writeTextElement(onvif_ns::kAddressing, name, value);
            }
        },
        body);
}

std::optional<XmlElement> Envelope(const QByteArray& datagram) {
    XmlLimits limits;
    limits.max_bytes = kMaxDatagram;
    XmlDocument document = ReadXml(datagram, limits);
    if (!document.root || !document.root->Is(onvif_ns::kSoap12, QStringLiteral("Envelope"))) {
        return std::nullopt;
    }
    return std::move(document.root);
}

QString HeaderText(const XmlElement& envelope, const char* name) {
    const XmlElement* header = envelope.Child(QStringLiteral("Header"), onvif_ns::kSoap12);
    const XmlElement* field =
        header == nullptr ? nullptr : header->Child(QLatin1String(name), onvif_ns::kAddressing);
    return field == nullptr ? QString() : field->text.trimmed();
}

const XmlElement* BodyChild(const XmlElement& envelope, const char* name) {
    const XmlElement* body = envelope.Child(QStringLiteral("Body"), onvif_ns::kSoap12);
    return body == nullptr ? nullptr : body->Child(QLatin1String(name), onvif_ns::kDiscovery);
}

QStringList Words(const QString& text) {
    return text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

// The value of the scope "onvif://www.onvif.org/KIND/VALUE", percent-decoded.
QString ScopeValue(const QStringList& scopes, const QString& kind) {
    const QString prefix = QStringLiteral("onvif://www.onvif.org/%1/").arg(kind);
    for (const QString& scope : scopes) {
        if (scope.startsWith(prefix)) {
            return QUrl::fromPercentEncoding(scope.mid(prefix.size()).toUtf8());
        }
    }
    return {};
}

}  // namespace

QString NewMessageId() {
    return QStringLiteral("urn:uuid:") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QByteArray Probe(const QString& message_id) {
    return Message({{QStringLiteral("MessageID"), message_id},
                    {QStringLiteral("To"), kDiscoveryTo},
                    {QStringLiteral("Action"), kProbeAction}},
                   [](QXmlStreamWriter& writer) {
                       writer.writeStartElement(onvif_ns::kDiscovery, QStringLiteral("Probe"));
                       writer.writeTextElement(onvif_ns::kDiscovery, QStringLiteral("Types"),
                                               kTransmitter);
                       writer.writeEndElement();
                   });
}

std::vector<ProbeMatch> ProbeMatchesIn(const QByteArray& datagram, const QString& message_id) {
    std::vector<ProbeMatch> found;
    const std::optional<XmlElement> envelope = Envelope(datagram);
    // A camera that names no probe it answers is taken; one that names another prober's is not.
    const QString relates_to = envelope ? HeaderText(*envelope, "RelatesTo") : QString();
    if (!envelope || (!relates_to.isEmpty() && relates_to != message_id)) {
        return found;
    }
    const XmlElement* matches = BodyChild(*envelope, "ProbeMatches");
    if (matches == nullptr) {
        return found;
    }
    for (const XmlElement* match : matches->Children(QStringLiteral("ProbeMatch"))) {
        ProbeMatch camera;
        if (const XmlElement* reference = match->Child(QStringLiteral("EndpointReference"))) {
            camera.endpoint = reference->ChildText(QStringLiteral("Address"));
        }
        for (const QString& address : Words(match->ChildText(QStringLiteral("XAddrs")))) {
            const QUrl url(address, QUrl::StrictMode);
            if (url.isValid() && !url.host().isEmpty()) {
                camera.xaddrs.push_back(url);
            }
        }
        camera.scopes = Words(match->ChildText(QStringLiteral("Scopes")));
        camera.name = ScopeValue(camera.scopes, QStringLiteral("name"));
        camera.hardware = ScopeValue(camera.scopes, QStringLiteral("hardware"));
        if (!camera.xaddrs.empty()) {
            found.push_back(camera);
        }
    }
    return found;
}

std::optional<QString> ProbeAsked(const QByteArray& datagram) {
    const std::optional<XmlElement> envelope = Envelope(datagram);
    if (!envelope) {
        return std::nullopt;
    }
    const XmlElement* probe = BodyChild(*envelope, "Probe");
    const QString id = HeaderText(*envelope, "MessageID");
    if (probe == nullptr || id.isEmpty()) {
        return std::nullopt;
    }
    // Types name QNames: any prefix the prober bound to the network namespace will do, so only
    // the local part is compared.
    const QStringList types = Words(probe->ChildText(QStringLiteral("Types")));
    for (const QString& type : types) {
        if (type.section(QLatin1Char(':'), -1) == QLatin1String("NetworkVideoTransmitter")) {
            return id;
        }
    }
    return types.isEmpty() ? std::optional<QString>(id) : std::nullopt;
}

QByteArray ProbeMatches(const QString& relates_to, const ProbeMatch& camera) {
    return Message(
        {{QStringLiteral("MessageID"), NewMessageId()},
         {QStringLiteral("RelatesTo"), relates_to},
         {QStringLiteral("To"), kAnonymous},
         {QStringLiteral("Action"), kMatchesAction}},
        [&camera](QXmlStreamWriter& writer) {
            const QString& d = onvif_ns::kDiscovery;
            writer.writeStartElement(d, QStringLiteral("ProbeMatches"));
            writer.writeStartElement(d, QStringLiteral("ProbeMatch"));
            writer.writeStartElement(onvif_ns::kAddressing, QStringLiteral("EndpointReference"));
            writer.writeTextElement(onvif_ns::kAddressing, QStringLiteral("Address"),
                                    camera.endpoint);
            writer.writeEndElement();
            writer.writeTextElement(d, QStringLiteral("Types"), kTransmitter);
            writer.writeTextElement(d, QStringLiteral("Scopes"),
                                    camera.scopes.join(QLatin1Char(' ')));
            QStringList xaddrs;
            for (const QUrl& url : camera.xaddrs) {
                xaddrs << url.toString();
            }
            writer.writeTextElement(d, QStringLiteral("XAddrs"), xaddrs.join(QLatin1Char(' ')));
            writer.writeTextElement(d, QStringLiteral("MetadataVersion"), QStringLiteral("1"));
            writer.writeEndElement();
            writer.writeEndElement();
        });
}

}  // namespace ws_discovery
