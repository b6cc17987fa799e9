/*
 * Copies the document token by token from a reader to an auto-formatting writer, and falls back to
 * the input text when the reader reports an error.
 */
#include "monitor/indented_xml.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

QString IndentedXml(const QByteArray& xml) {
    QString indented;
    QXmlStreamReader reader(xml);
    QXmlStreamWriter writer(&indented);
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(2);
    while (!reader.atEnd()) {
        reader.readNext();
        // White space between elements is the writer's to lay out.
        if (reader.isWhitespace()) {
            continue;
        }
        // Invalid marks a read error, after which the loop ends.
        if (reader.tokenType() != QXmlStreamReader::Invalid) {
            writer.writeCurrentToken(reader);
        }
    }
    if (reader.hasError()) {
        return QString::fromUtf8(xml);
    }
    return indented.trimmed();
}
