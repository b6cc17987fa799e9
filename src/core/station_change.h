#pragma once

#include <QString>

// Something that changed in the station which those outside the keypad (remote clients) follow:
// where the keypad's camera points, a camera that stopped or started answering, a link that went
// away or came back.
struct StationChange {
    enum class Kind { Position, CameraSilent, CameraAnswers, LinkLost, LinkBack };
    Kind kind = Kind::Position;
    // The camera, for the position and the answering.
    int camera = 0;
    // The link as the wire log names it, for a link lost or back.
    QString link;
};
