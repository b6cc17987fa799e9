#include "settings/camera_row.h"

#include <algorithm>

#include <QHostAddress>
#include <QList>
#include <QStringList>
#include <QUrl>

#include "codec/codec_table.h"
#include "links/transport_table.h"
#include "onvif/certificate_pin.h"

namespace {

constexpr int kHighestWireAddress = 255;

// Whether a text is a host name as DNS has them: labels of letters, digits and hyphens.
bool IsHostName(const QString& text) {
    if (text.isEmpty() || text.size() > 253) {
        return false;
    }
    for (const QString& label : text.split(QLatin1Char('.'))) {
        if (label.isEmpty() || label.size() > 63 || label.startsWith(QLatin1Char('-')) ||
            label.endsWith(QLatin1Char('-'))) {
            return false;
        }
        for (const QChar character : label) {
            if (character.unicode() > 0x7F ||
                (!character.isLetterOrNumber() && character != QLatin1Char('-'))) {
                return false;
            }
        }
    }
    // All digits and dots is a mistyped address, never a name.
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetter(); });
}

// "HOST:PORT" with a port of 1..65535 and a dotted IPv4 host, or on a stream, whose connection
// looks the name up, a host name.
bool ReadEndpoint(const QString& text, CameraRow& row) {
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    if (colon <= 0) {
        return false;
    }
    bool is_number = false;
    const uint port = text.mid(colon + 1).toUInt(&is_number);
    const std::optional<QString> host = CameraHost(text.left(colon), row.transport);
    if (!is_number || port == 0 || port > 0xFFFF || !host) {
        return false;
    }
    row.endpoint.host = *host;
    row.endpoint.port = static_cast<std::uint16_t>(port);
    return true;
}

// A whole number written in decimal or, with 0x, in hex.
std::optional<int> ReadNumber(const QString& text) {
    bool is_number = false;
    const int value = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)
                          ? text.mid(2).toInt(&is_number, 16)
                          : text.toInt(&is_number, 10);
    return is_number ? std::optional(value) : std::nullopt;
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
           word == QLatin1String("poll") || word == QLatin1String("presets") ||
           word == QLatin1String("tilt-top") || word == QLatin1String("tally") ||
           word == QLatin1String("snapshot") || word == QLatin1String("preset-speed") ||
           word == QLatin1String("user") || word == QLatin1String("profile") ||
           word == QLatin1String("pin");
}

// A word as a row writes it: in double quotes when it has a space or could read as a keyword.
QString Quoted(const QString& word) {
    const bool plain = !word.isEmpty() && std::none_of(word.begin(), word.end(), [](QChar c) {
        return c.isSpace();
    }) && !IsKeyword(word);
    return plain ? word : QStringLiteral("\"%1\"").arg(word);
}

// Whether a user name or profile token can stand in a row: printable, no double quote, no space
// at either end.
bool FitsInRow(const QString& text) {
    return !text.isEmpty() && !text.contains(QLatin1Char('"')) && text.trimmed() == text &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return c.isPrint(); });
}

// Reads one ONVIF option's value ("user", "profile", "pin"); false for a value it cannot be.
bool ReadOnvifOption(const QString& key, const QString& value, CameraRow& row) {
    if (row.protocol != Protocol::Onvif) {
        return false;
    }
    if (key == QLatin1String("pin")) {
        // A pin is for a certificate: only https has one.
        const std::optional<CertificatePin> pin = CertificatePin::Parse(value);
        if (!pin || row.transport != TransportKind::Https) {
            return false;
        }
        row.pin = pin->Text();
        return true;
    }
    if (!FitsInRow(value)) {
        return false;
    }
    (key == QLatin1String("user") ? row.user : row.profile) = value;
    return true;
}

// An http:// or https:// address with a host: what a camera's snapshot is fetched from.
std::optional<QString> ReadSnapshotUrl(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() ||
        (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))) {
        return std::nullopt;
    }
    // Percent-encoded: the text holds no space, and reads back as one word.
    return url.toString(QUrl::FullyEncoded);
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

// Reads one VISCA option's value ("presets", "tilt-top"); false for a value the option lacks.
bool ReadViscaOption(const QString& key, const QString& value, CameraRow& row) {
    if (row.protocol != Protocol::Visca && row.protocol != Protocol::ViscaOverIp) {
        return false;
    }
    if (key == QLatin1String("presets")) {
        if (value != QLatin1String("N-1") && value != QLatin1String("N")) {
            return false;
        }
        row.visca_preset_memory_of_1 = value == QLatin1String("N") ? 1 : 0;
        return true;
    }
    if (key == QLatin1String("preset-speed")) {
        const std::optional<int> speed = ReadNumber(value);
        if (!speed || *speed < 1 || *speed > kFastestPresetSpeed) {
            return false;
        }
        row.preset_speed = *speed;
        return true;
    }
    const std::optional<int> top = ReadNumber(value);
    if (!top || (*top != 0x14 && *top != 0x17 && *top != 0x18)) {
        return false;
    }
    row.visca_tilt_top = *top;
    return true;
}

// Reads "address N", "name NAME", "poll on|off", "presets N-1|N", "tilt-top T", "tally N",
// "snapshot URL" and "preset-speed N" from words[at] on, each at most once; false for anything
// else.
bool ReadOptions(const QList<Word>& words, qsizetype at, CameraRow& row) {
    QStringList seen;
    while (at < words.size()) {
        const Word& key = words[at];
        const bool has_plain_value = at + 1 < words.size() && !words[at + 1].quoted;
        if (key.quoted || seen.contains(key.text)) {
            return false;
        }
        seen << key.text;
        const bool onvif_option = key.text == QLatin1String("user") ||
                                  key.text == QLatin1String("profile") ||
                                  key.text == QLatin1String("pin");
        if (onvif_option && at + 1 < words.size()) {
            if (!ReadOnvifOption(key.text, words[at + 1].text, row)) {
                return false;
            }
            at += 2;
        } else if (key.text == QLatin1String("address") && has_plain_value &&
                   row.protocol != Protocol::Onvif) {
            bool is_number = false;
            row.address = words[at + 1].text.toInt(&is_number);
            if (!is_number || row.address < 0 || row.address > kHighestWireAddress) {
                return false;
            }
            at += 2;
        } else if ((key.text == QLatin1String("presets") || key.text == QLatin1String("tilt-top") ||
                    key.text == QLatin1String("preset-speed")) &&
                   has_plain_value) {
            if (!ReadViscaOption(key.text, words[at + 1].text, row)) {
                return false;
            }
            at += 2;
        } else if (key.text == QLatin1String("tally") && has_plain_value) {
            bool is_number = false;
            const int index = words[at + 1].text.toInt(&is_number);
            if (!is_number || index < 0 || index > kHighestTallyIndex) {
                return false;
            }
            row.tally = index;
            at += 2;
        } else if (key.text == QLatin1String("snapshot") && at + 1 < words.size()) {
            const std::optional<QString> url = ReadSnapshotUrl(words[at + 1].text);
            if (!url) {
                return false;
            }
            row.snapshot = *url;
            at += 2;
        } else if (key.text == QLatin1String("poll") && has_plain_value) {
            const QString& value = words[at + 1].text;
            if (value != QLatin1String("on") && value != QLatin1String("off")) {
                return false;
            }
            row.poll = value == QLatin1String("on");
            at += 2;
        } else if (key.text == QLatin1String("name")) {
            ++at;
            const std::optional<QString> name = ReadName(words, at);
            if (!name) {
                return false;
            }
            row.name = *name;
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

std::optional<QString> CameraHost(const QString& text, TransportKind transport) {
    const QHostAddress host(text);
    if (host.protocol() == QAbstractSocket::IPv4Protocol) {
        return host.toString();
    }
    const bool looks_up_names = transport == TransportKind::Tcp ||
                                transport == TransportKind::Http ||
                                transport == TransportKind::Https;
    if (looks_up_names && IsHostName(text)) {
        return text.toLower();
    }
    return std::nullopt;
}

std::optional<CameraRow> OnvifRowOfUrl(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    const std::optional<TransportKind> transport = TransportWithKey(url.scheme());
    if (!url.isValid() || !transport ||
        (*transport != TransportKind::Http && *transport != TransportKind::Https) ||
        !url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment()) {
        return std::nullopt;
    }
    const std::optional<QString> host = CameraHost(url.host(), *transport);
    const int port = url.port(0);
    if (!host || port < 0 || port > 0xFFFF || (url.port() == 0)) {
        return std::nullopt;
    }
    CameraRow row(Protocol::Onvif, *transport,
                  {*host, static_cast<std::uint16_t>(port),
                   url.path() == QLatin1String("/") ? QString() : url.path()});
    return row;
}

QString CameraRowUrl(const CameraRow& row) {
    QString url = QStringLiteral("%1://%2").arg(QLatin1String(TransportFor(row.transport).key),
                                                row.endpoint.host);
    if (row.endpoint.port != 0) {
        url += QStringLiteral(":%1").arg(row.endpoint.port);
    }
    return url + row.endpoint.path;
}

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
    if (*protocol == Protocol::Onvif) {
        // Its way is its device service's URL.
        std::optional<CameraRow> onvif = OnvifRowOfUrl(words[1].text);
        if (!onvif || !ReadOptions(words, 2, *onvif)) {
            return std::nullopt;
        }
        return onvif;
    }
    row.protocol = *protocol;
    qsizetype next = 2;
    const std::optional<TransportKind> transport = TransportWithKey(words[1].text);
    // HTTP carries ONVIF's requests alone, and is named by its URL.
    if (!transport || *transport == TransportKind::Http || *transport == TransportKind::Https) {
        return std::nullopt;
    }
    row.transport = *transport;
    if (TransportFor(row.transport).networked) {
        if (words.size() <= 2 || words[2].quoted || !ReadEndpoint(words[2].text, row)) {
            return std::nullopt;
        }
        next = 3;
    }
    // VISCA over IP is a datagram protocol: its header has no place on a serial line or a
    // stream.
    if (row.protocol == Protocol::ViscaOverIp && row.transport != TransportKind::Udp) {
        return std::nullopt;
    }
    // On a stream only plain VISCA is read: its terminator marks where each message ends.
    if (row.transport == TransportKind::Tcp && row.protocol != Protocol::Visca) {
        return std::nullopt;
    }
    if (!ReadOptions(words, next, row)) {
        return std::nullopt;
    }
    return row;
}

QString CameraRowText(const CameraRow& row) {
    QString text;
    if (row.protocol == Protocol::Onvif) {
        text = QStringLiteral("onvif %1").arg(CameraRowUrl(row));
        if (!row.user.isEmpty()) {
            text += QStringLiteral(" user %1").arg(Quoted(row.user));
        }
        if (!row.profile.isEmpty()) {
            text += QStringLiteral(" profile %1").arg(Quoted(row.profile));
        }
        if (!row.pin.isEmpty()) {
            text += QStringLiteral(" pin %1").arg(row.pin);
        }
    } else {
        text = QStringLiteral("%1 %2").arg(QLatin1String(CodecFor(row.protocol).Key()),
                                           QLatin1String(TransportFor(row.transport).key));
    }
    if (TransportFor(row.transport).networked && row.protocol != Protocol::Onvif) {
        text += QStringLiteral(" %1:%2").arg(row.endpoint.host).arg(row.endpoint.port);
    }
    if (row.address != 0) {
        text += QStringLiteral(" address %1").arg(row.address);
    }
    if (!row.name.isEmpty()) {
        text += QStringLiteral(" name %1").arg(Quoted(row.name));
    }
    if (!row.poll) {
        text += QStringLiteral(" poll off");
    }
    if (row.visca_preset_memory_of_1 != 0) {
        text += QStringLiteral(" presets N");
    }
    if (row.visca_tilt_top != CameraRow{}.visca_tilt_top) {
        text += QStringLiteral(" tilt-top 0x%1").arg(row.visca_tilt_top, 0, 16);
    }
    if (row.tally) {
        text += QStringLiteral(" tally %1").arg(*row.tally);
    }
    if (!row.snapshot.isEmpty()) {
        text += QStringLiteral(" snapshot %1").arg(row.snapshot);
    }
    if (row.preset_speed != 0) {
        text += QStringLiteral(" preset-speed %1").arg(row.preset_speed);
    }
    return text;
}
