#include "onvif/xml_reader.h"

#include <vector>

#include <QXmlStreamReader>

namespace {

QString TooLarge(qsizetype bytes, qsizetype limit) {
    return QStringLiteral("%1 bytes, more than the %2 allowed").arg(bytes).arg(limit);
}

}  // namespace

XmlDocument ReadXml(const QByteArray& bytes, const XmlLimits& limits) {
    XmlDocument document;
    if (bytes.size() > limits.max_bytes) {
        document.error = TooLarge(bytes.size(), limits.max_bytes);
        return document;
    }
    if (bytes.trimmed().isEmpty()) {
        document.error = QStringLiteral("an empty document");
        return document;
    }
    QXmlStreamReader reader(bytes);
    // The elements open now, the innermost last; the root stays at the front.
    std::vector<XmlElement> open;
    int elements = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
            case QXmlStreamReader::DTD:
                document.error = QStringLiteral("a DTD, which is not allowed");
                return document;
            case QXmlStreamReader::StartElement: {
                if (document.root) {
                    document.error = QStringLiteral("more than one root element");
                    return document;
                }
                if (static_cast<int>(open.size()) >= limits.max_depth) {
                    document.error =
                        QStringLiteral("elements nested more than %1 deep").arg(limits.max_depth);
                    return document;
                }
                if (++elements > limits.max_elements) {
                    document.error =
                        QStringLiteral("more than %1 elements").arg(limits.max_elements);
                    return document;
                }
                XmlElement element;
                element.ns = reader.namespaceUri().toString();
                element.name = reader.name().toString();
                for (const QXmlStreamAttribute& attribute : reader.attributes()) {
                    element.attributes.append(
                        {attribute.name().toString(), attribute.value().toString()});
                }
                open.push_back(std::move(element));
                break;
            }
            case QXmlStreamReader::Characters:
                if (!open.empty()) {
                    open.back().text += reader.text();
                }
                break;
            case QXmlStreamReader::EndElement: {
                XmlElement done = std::move(open.back());
                open.pop_back();
                if (open.empty()) {
                    document.root = std::move(done);
                } else {
                    open.back().children.push_back(std::move(done));
                }
                break;
            }
            default:
                break;
        }
    }
    if (reader.hasError()) {
        document.root.reset();
        document.error = QStringLiteral("not XML (line %1, column %2: %3)")
                             .arg(reader.lineNumber())
                             .arg(reader.columnNumber())
                             .arg(reader.errorString());
        return document;
    }
    if (!document.root) {
        document.error = QStringLiteral("no XML element");
    }
    return document;
}
