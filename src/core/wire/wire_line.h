#pragma once

#include <QString>

#include "wire/wire_event.h"

// "sent", "not sent" (the link refused it), "received" or "note".
QString DirectionWord(const WireEvent& event);

// The time of day to the millisecond, local time: "14:03:07.250".
QString TimeOfDay(const WireEvent& event);

// One line for the wire log, `talvero-cli --verbose` and a saved monitor: time, direction, link,
// then the bytes and their meaning, or what a note says:
// "14:03:07.250 sent udp 127.0.0.1:6000  FF 01 00 04 1F 00 24  address 1: pan left, pan speed 31"
QString WireLine(const WireEvent& event, int pelco_p_address_base);
