#pragma once

#include <QJsonObject>

#include "station_change.h"
#include "wire/wire_event.h"

class Station;

// What WebSocket clients hear of the station, as JSON events.

// {"event": "position", ...} (see PositionState), {"event": "camera-not-answering", "camera": 9},
// {"event": "camera-answering", "camera": 9}, {"event": "link-lost", "link": "/dev/ttyUSB0"},
// {"event": "link-back", ...}, {"event": "tally", "camera": 2, "tally": "program"} and
// {"event": "camera-selected", "camera": 3} when the keypad follows the switcher's preview.
QJsonObject ChangeEvent(const StationChange& change, const Station& station);

// One frame of the wire tap, for a client that asked for them: {"event": "frame", "direction":
// "sent", "link": "udp 10.0.0.5:6000", "bytes": "FF 01 00 04 20 00 25", "words": "address 1:
// pan left ..."}; a note has "direction": "note" and its "note" instead of the bytes.
QJsonObject FrameEvent(const WireEvent& event, int pelco_p_address_base);
