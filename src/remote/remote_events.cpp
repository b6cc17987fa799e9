#include "remote_events.h"

#include "codec/codec_table.h"
#include "remote_state.h"
#include "station.h"
#include "wire/frame_description.h"

namespace {

QString EventName(StationChange::Kind kind) {
    switch (kind) {
        case StationChange::Kind::Position:
            return QStringLiteral("position");
        case StationChange::Kind::CameraSilent:
            return QStringLiteral("camera-not-answering");
        case StationChange::Kind::CameraAnswers:
            return QStringLiteral("camera-answering");
        case StationChange::Kind::LinkLost:
            return QStringLiteral("link-lost");
        case StationChange::Kind::LinkBack:
            return QStringLiteral("link-back");
        case StationChange::Kind::Tally:
            return QStringLiteral("tally");
        case StationChange::Kind::CameraPicked:
            return QStringLiteral("camera-selected");
    }
    return {};
}

QString DirectionName(WireDirection direction) {
    switch (direction) {
        case WireDirection::Sent:
            return QStringLiteral("sent");
        case WireDirection::Received:
            return QStringLiteral("received");
        case WireDirection::Note:
            return QStringLiteral("note");
    }
    return {};
}

}  // namespace

QJsonObject ChangeEvent(const StationChange& change, const Station& station) {
    QJsonObject event;
    switch (change.kind) {
        case StationChange::Kind::Position:
            event = PositionState(station, change.camera);
            break;
        case StationChange::Kind::CameraSilent:
        case StationChange::Kind::CameraAnswers:
        case StationChange::Kind::CameraPicked:
            event.insert(QStringLiteral("camera"), change.camera);
            event.insert(QStringLiteral("name"), station.Cameras().NameOf(change.camera));
            break;
        case StationChange::Kind::Tally:
            event.insert(QStringLiteral("camera"), change.camera);
            event.insert(QStringLiteral("tally"),
                         QLatin1String(TallyName(station.TallyOf(change.camera))));
            break;
        case StationChange::Kind::LinkLost:
        case StationChange::Kind::LinkBack:
            event.insert(QStringLiteral("link"), change.link);
            break;
    }
    event.insert(QStringLiteral("event"), EventName(change.kind));
    return event;
}

QJsonObject FrameEvent(const WireEvent& event, int pelco_p_address_base) {
    QJsonObject frame{{QStringLiteral("event"), QStringLiteral("frame")},
                      {QStringLiteral("direction"), DirectionName(event.direction)},
                      {QStringLiteral("link"), event.link}};
    if (event.direction == WireDirection::Note) {
        frame.insert(QStringLiteral("note"), event.note);
        return frame;
    }
    frame.insert(QStringLiteral("bytes"), FrameToHex(event.frame));
    frame.insert(QStringLiteral("words"),
                 CodecFor(event.frame.GetProtocol()).Describe(event.frame, pelco_p_address_base));
    if (!event.delivered) {
        frame.insert(QStringLiteral("delivered"), false);
    }
    return frame;
}
