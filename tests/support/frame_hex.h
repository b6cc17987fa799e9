#pragma once

#include <QString>
#include <QStringList>

#include "protocol/command_frame.h"
#include "protocol/frame_description.h"

// Frames as the hex text tests compare against ("FF 01 00 04 1F 00 24").
inline QStringList FramesToHex(const std::vector<CommandFrame>& frames) {
    QStringList hex;
    for (const CommandFrame& frame : frames) {
        hex << FrameToHex(frame);
    }
    return hex;
}
