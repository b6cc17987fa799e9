#include "settings/camera_row.h"

#include <algorithm>

#include <QHostAddress>
#include <QList>
#include <QStringList>

#include "codec/codec_table.h"

namespace {

constexpr int kHighestWireAddress = 255;

// "HOST:PORT" with a dotted IPv4 host and a port of 1..65535.
bool ReadEndpoint(const QString& text, CameraRow& row) {
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    if (colon <= 0) {
        return false;
    }
    const QHostAddress host(text.left(colon));
    bool is_number = false;
    const uint port = text.mid(colon + 1).toUInt(&is_number);
    if (host.protocol() != QAbstractSocket::IPv4Protocol || !is_number || port == 0 ||
        port > 0xFFFF) {
        return false;
    }
    row.host = host.toIPv4Address();
    row.port = static_cast<std::uint16_t>(port);
    return true;
}

// One word of a row's text; a quoted one may hold spaces, and is never a keyword.
struct Word {
    QString text;
    bool quoted = false;
};

// The words of a text, split at white space, a word in double quotes whole. Nothing when a quote
// is left open or stands inside a word.
std::optional<QList<Word>> SplitWords(const QString& text) {
    QList<Word> words;
    const qsizetype size = text.size();
    qsizetype at = 0;
    while (true) {
        while (at < size && text[at].isSpace()) {
            ++at;
        }
        if (at == size) {
            return words;
        }
        if (text[at] == QLatin1Char('"')) {
            const qsizetype close = text.indexOf(QLatin1Char('"'), at + 1);
            if (close < 0) {
                return std::nullopt;
            }
            words.push_back({text.mid(at + 1, close - at - 1), true});
            at = close + 1;
            if (at < size && !text[at].isSpace()) {
                return std::nullopt;
            }
            continue;
        }
        const qsizetype start = at;
        while (at < size && !text[at].isSpace()) {
            if (text[at] == QLatin1Char('"')) {
                return std::nullopt;
            }
            ++at;
        }
        words.push_back({text.mid(start, at - start), false});
    }
}

bool IsKeyword(const QString& word) {
    return word == QLatin1String("address") || word == QLatin1String("name") ||
           word == QLatin1String("poll");
}

// The name after "name" at words[at]: a quoted word, or the plain words up to the next keyword
// (INI readers drop the quotes of a hand-typed value, so "name Pulpit left" must read too).
// Moves `at` past it; nothing when there is no name or it cannot be one.
std::optional<QString> ReadName(const QList<Word>& words, qsizetype& at) {
    QString name;
    if (at < words.size() && words[at].quoted) {
        name = words[at].text;
        ++at;
    } else {
        QStringList parts;
        while (at < words.size() && !words[at].quoted && !IsKeyword(words[at].text)) {
            parts << words[at].text;
            ++at;
        }
        name = parts.join(QLatin1Char(' '));
    }
    if (name.isEmpty() || CameraNameProblem(name)) {
        return std::nullopt;
    }
    return name;
}

// Reads "address N", "name NAME" and "poll on|off" from words[at] on, each at most once; false
// for anything else.
bool ReadOptions(const QList<Word>& words, qsizetype at, CameraRow& row) {
    bool have_address = false;
    bool have_name = false;
    bool have_poll = false;
    while (at < words.size()) {
        const Word& key = words[at];
        const bool has_plain_value = at + 1 < words.size() && !words[at + 1].quoted;
        if (key.quoted) {
            return false;
        }
        if (key.text == QLatin1String("address") && !have_address && has_plain_value) {
            bool is_number = false;
            row.wire_address = words[at + 1].text.toInt(&is_number);
            if (!is_number || row.wire_address < 0 || row.wire_address > kHighestWireAddress) {
                return false;
            }
            have_address = true;
            at += 2;
        } else if (key.text == QLatin1String("poll") && !have_poll && has_plain_value) {
            const QString& value = words[at + 1].text;
            if (value != QLatin1String("on") && value != QLatin1String("off")) {
                return false;
            }
            row.poll = value == QLatin1String("on");
            have_poll = true;
            at += 2;
        } else if (key.text == QLatin1String("name") && !have_name) {
            ++at;
            const std::optional<QString> name = ReadName(words, at);
            if (!name) {
                return false;
            }
            row.name = *name;
            have_name = true;
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

std::optional<QString> CameraNameProblem(const QString& name) {
    if (name.size() > kLongestCameraName) {
        return QStringLiteral("is longer than %1 characters").arg(kLongestCameraName);
    }
    if (name.contains(QLatin1Char('"'))) {
        return QStringLiteral("has a double quote");
    }
    for (const QChar character : name) {
        if (!character.isPrint()) {
            return QStringLiteral("has a control character");
        }
    }
    if (name.trimmed() != name) {
        return QStringLiteral("begins or ends with a space");
    }
    return std::nullopt;
}

std::optional<CameraRow> ParseCameraRow(const QString& text) {
    const std::optional<QList<Word>> split = SplitWords(text);
    if (!split || split->size() < 2 || split->at(0).quoted || split->at(1).quoted) {
        return std::nullopt;
    }
    const QList<Word>& words = *split;
    CameraRow row;
    const std::optional<Protocol> protocol = ProtocolWithKey(words[0].text);
    if (!protocol) {
        return std::nullopt;
    }
    row.protocol = *protocol;
    qsizetype next = 2;
    const QString& way = words[1].text;
    if (way == QLatin1String("serial")) {
        row.way = CameraRow::Way::Serial;
    } else if ((way == QLatin1String("udp") || way == QLatin1String("tcp")) && words.size() > 2 &&
               !words[2].quoted && ReadEndpoint(words[2].text, row)) {
        row.way = way == QLatin1String("udp") ? CameraRow::Way::Udp : CameraRow::Way::Tcp;
        next = 3;
    } else {
        return std::nullopt;
    }
    // VISCA over IP is a datagram protocol: its header has no place on a serial line or a
    // stream.
    if (row.protocol == Protocol::ViscaOverIp && row.way != CameraRow::Way::Udp) {
        return std::nullopt;
    }
    // On a stream only plain VISCA is read: its terminator marks where each message ends.
    if (row.way == CameraRow::Way::Tcp && row.protocol != Protocol::Visca) {
        return std::nullopt;
    }
    if (!ReadOptions(words, next, row)) {
        return std::nullopt;
    }
    return row;
}

QString CameraRowText(const CameraRow& row) {
    QString text = QLatin1String(CodecFor(row.protocol).Key());
    if (row.way == CameraRow::Way::Serial) {
        text += QStringLiteral(" serial");
    } else {
        text +=
            QStringLiteral(" %1 %2:%3")
                .arg(row.way == CameraRow::Way::Tcp ? QStringLiteral("tcp") : QStringLiteral("udp"),
                     QHostAddress(row.host).toString())
                .arg(row.port);
    }
    if (row.wire_address != 0) {
        text += QStringLiteral(" address %1").arg(row.wire_address);
    }
    if (!row.name.isEmpty()) {
        const bool plain =
            std::none_of(row.name.begin(), row.name.end(), [](QChar c) { return c.isSpace(); }) &&
            !IsKeyword(row.name);
        text += plain ? QStringLiteral(" name %1").arg(row.name)
                      : QStringLiteral(" name \"%1\"").arg(row.name);
    }
    if (!row.poll) {
        text += QStringLiteral(" poll off");
    }
    return text;
}
