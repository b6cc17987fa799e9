#pragma once

#include <QString>

// Something that changed in the station which those outside the keypad (remote clients) follow:
// where the keypad's camera points, a camera that stopped or started answering, a link that went
// away or came back, a camera's tally.
struct StationChange {
    // Tally: a camera's tally changed. CameraPicked: the keypad picked a camera by itself
    // (follow-preview).
    enum class Kind {
        Position,
        CameraSilent,
        CameraAnswers,
        LinkLost,
        LinkBack,
        Tally,
        CameraPicked
    };
    Kind kind = Kind::Position;
    // The camera, for the position, the answering, the tally and the pick.
    int camera = 0;
    // The link as the wire log names it, for a link lost or back.
    QString link;
};
