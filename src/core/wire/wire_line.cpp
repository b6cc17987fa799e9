#include "wire/wire_line.h"

#include <QDateTime>

#include "protocol/frame_format.h"
#include "wire/frame_description.h"

QString DirectionWord(const WireEvent& event) {
    if (event.exchange) {
        return QStringLiteral("exchange");
    }
    switch (event.direction) {
        case WireDirection::Sent:
            return event.delivered ? QStringLiteral("sent") : QStringLiteral("not sent");
        case WireDirection::Received:
            return QStringLiteral("received");
        case WireDirection::Note:
            break;
    }
    return QStringLiteral("note");
}

QString TimeOfDay(const WireEvent& event) {
    const auto since_epoch =
        std::chrono::duration_cast<std::chrono::milliseconds>(event.time.time_since_epoch());
    return QDateTime::fromMSecsSinceEpoch(since_epoch.count())
        .toString(QStringLiteral("HH:mm:ss.zzz"));
}

namespace {

bool ActsOnTheLine(QChar c) {
    const char16_t u = c.unicode();
    if (u < 0x20 || (u >= 0x7F && u < 0xA0)) {
        return true;
    }
    switch (c.category()) {
        case QChar::Other_Format:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
            return true;
        default:
            return false;
    }
}

}  // namespace

QString PrintableText(const QString& text) {
    QString printable;
    printable.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A character beyond 0xFFFF is two halves that only mean something together.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            printable += c;
            printable += text.at(++i);
            continue;
        }
        if (!ActsOnTheLine(c) && !c.isSurrogate()) {
            printable += c;
            continue;
        }
        const int width = c.unicode() <= 0xFF ? 2 : 4;
        printable += (width == 2 ? QStringLiteral("\\x") : QStringLiteral("\\u")) +
                     QStringLiteral("%1").arg(c.unicode(), width, 16, QLatin1Char('0')).toUpper();
    }
    return printable;
}

int CameraOfEvent(const WireEvent& event) {
    if (event.camera != 0) {
        return event.camera;
    }
    if (event.direction == WireDirection::Note || event.exchange) {
        return -1;
    }
    return CameraOf(event.frame, event.format.pelco_p_address_base);
}

QString WireLine(const WireEvent& event) {
    const QString what = event.exchange ? PrintableText(event.exchange->Summary())
                         : event.direction == WireDirection::Note
                             ? PrintableText(event.note)
                             : FrameReport(event.frame, event.format.pelco_p_address_base);
    return QStringLiteral("%1 %2 %3  %4")
        .arg(TimeOfDay(event), DirectionWord(event), PrintableText(event.link), what);
}
