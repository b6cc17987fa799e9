#pragma once

#include <QByteArray>
#include <QString>

// XML laid out one element a line, indented, for reading; what cannot be read as XML (an answer
// that is no XML, or was cut off) as it came.
QString IndentedXml(const QByteArray& xml);
