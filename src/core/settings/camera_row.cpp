#include "settings/camera_row.h"

#include <QHostAddress>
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

}  // namespace

std::optional<CameraRow> ParseCameraRow(const QString& text) {
    const QStringList words = text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.size() < 2) {
        return std::nullopt;
    }
    CameraRow row;
    const std::optional<Protocol> protocol = ProtocolWithKey(words[0]);
    if (!protocol) {
        return std::nullopt;
    }
    row.protocol = *protocol;
    qsizetype next = 2;
    if (words[1] == QLatin1String("serial")) {
        row.way = CameraRow::Way::Serial;
    } else if ((words[1] == QLatin1String("udp") || words[1] == QLatin1String("tcp")) &&
               words.size() > 2 && ReadEndpoint(words[2], row)) {
        row.way = words[1] == QLatin1String("udp") ? CameraRow::Way::Udp : CameraRow::Way::Tcp;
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
    if (words.size() == next + 2 && words[next] == QLatin1String("address")) {
        bool is_number = false;
        row.wire_address = words[next + 1].toInt(&is_number);
        if (!is_number || row.wire_address < 0 || row.wire_address > kHighestWireAddress) {
            return std::nullopt;
        }
        next += 2;
    }
    if (words.size() != next) {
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
    return text;
}
