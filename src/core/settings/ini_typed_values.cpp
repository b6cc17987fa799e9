#include "settings/ini_typed_values.h"

#include <QList>

namespace {

bool IsHexDigit(QChar c) {
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

// The character a backslash escape stands for; the escape's length in `length`. An escape
// QSettings does not write is taken as the character after the backslash.
QChar Unescaped(const QString& text, qsizetype at, qsizetype& length) {
    length = 2;
    const QChar code = text[at + 1];
    switch (code.unicode()) {
        case 'a':
            return QChar(u'\a');
        case 'b':
            return QChar(u'\b');
        case 'f':
            return QChar(u'\f');
        case 'n':
            return QChar(u'\n');
        case 'r':
            return QChar(u'\r');
        case 't':
            return QChar(u'\t');
        case 'v':
            return QChar(u'\v');
        case 'x': {
            // Up to four hex digits, as QSettings writes a character it will not put plainly.
            qsizetype end = at + 2;
            while (end < text.size() && end < at + 6 && IsHexDigit(text[end])) {
                ++end;
            }
            bool ok = false;
            const uint value = text.mid(at + 2, end - at - 2).toUInt(&ok, 16);
            if (!ok) {
                return code;
            }
            length = end - at;
            return QChar(static_cast<char16_t>(value));
        }
        default:
            return code;
    }
}

// One value's text, from the characters after its `=`.
QString TypedValue(const QString& raw) {
    const QString text = raw.trimmed();
    // QSettings puts a value in quotes of its own when it has a comma, a semicolon or spaces at
    // an end; those quotes are not the operator's.
    const bool whole_quoted = text.startsWith(QLatin1Char('"'));
    bool in_row_quotes = false;
    QString value;
    for (qsizetype at = whole_quoted ? 1 : 0; at < text.size(); ++at) {
        const QChar c = text[at];
        if (c == QLatin1Char('\\') && at + 1 < text.size()) {
            qsizetype length = 0;
            value += Unescaped(text, at, length);
            at += length - 1;
        } else if (c == QLatin1Char('"')) {
            if (whole_quoted) {
                break;
            }
            in_row_quotes = !in_row_quotes;
            value += c;
        } else if (c == QLatin1Char(';') && !whole_quoted && !in_row_quotes) {
            break;
        } else {
            value += c;
        }
    }
    return whole_quoted ? value : value.trimmed();
}

}  // namespace

std::map<QString, QString> TypedValues(const QByteArray& ini, const QString& group) {
    std::map<QString, QString> values;
    const QString header = QLatin1Char('[') + group + QLatin1Char(']');
    bool in_group = false;
    for (const QByteArray& bytes : ini.split('\n')) {
        const QString line = QString::fromUtf8(bytes).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            in_group = line == header;
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (!in_group || equals <= 0 || line.startsWith(QLatin1Char(';')) ||
            line.startsWith(QLatin1Char('#'))) {
            continue;
        }
        values[group + QLatin1Char('/') + line.left(equals).trimmed()] =
            TypedValue(line.mid(equals + 1));
    }
    return values;
}
