#pragma once

#include <QColor>

#include "tally/tally.h"

// The colours tally is shown in, on the keypad and the virtual camera's window alike: red on
// program, green on preview, as switchers and camera lamps show them.
inline QColor TallyColour(Tally tally) {
    switch (tally) {
        case Tally::Program:
            return QColor(0xD0, 0x10, 0x10);
        case Tally::Preview:
            return QColor(0x10, 0xA0, 0x20);
        case Tally::None:
            break;
    }
    return QColor(0x60, 0x60, 0x60);
}
