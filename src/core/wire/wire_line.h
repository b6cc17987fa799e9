#pragma once

#include <QString>

#include "wire/wire_event.h"

// "sent", "not sent" (the link refused it), "received", "exchange" (a request and its answer) or
// "note".
QString DirectionWord(const WireEvent& event);

// The time of day to the millisecond, local time: "14:03:07.250".
QString TimeOfDay(const WireEvent& event);

// The text with every character that could act on a terminal or break the line (control
// characters, line separators, bidirectional and other invisible format marks) written as
// \xNN, or \uNNNN above 0xFF. Device names and notes come from outside: a hand-edited settings
// file, the system's device list. A backslash stays itself, so that a Windows device name
// (\\.\COM10) reads as the operator typed it.
QString PrintableText(const QString& text);

// The camera an event is for, as the operator numbers it: the one its sender named, or else the
// one its frame's address stands for; -1 for a note about no camera.
int CameraOfEvent(const WireEvent& event);

// One line for the wire log, `talvero-cli --verbose` and a saved monitor: time, direction, link,
// then the bytes and their meaning, or what a note says, or an exchange's request and answer:
// "14:03:07.250 sent udp 127.0.0.1:6000  FF 01 00 04 1F 00 24  address 1: pan left, pan speed 31"
// "14:03:07.251 exchange http 10.0.0.20  ContinuousMove pan 0.50 tilt 0.00 → 200 OK 3.1 ms"
// The link, the note and the exchange are made printable.
QString WireLine(const WireEvent& event);
