#include "wire/wire_line.h"

#include <QDateTime>

#include "protocol/frame_description.h"

QString DirectionWord(const WireEvent& event) {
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

QString WireLine(const WireEvent& event, int pelco_p_address_base) {
    const QString what = event.direction == WireDirection::Note
                             ? event.note
                             : FrameReport(event.frame, pelco_p_address_base);
    return QStringLiteral("%1 %2 %3  %4")
        .arg(TimeOfDay(event), DirectionWord(event), event.link, what);
}
