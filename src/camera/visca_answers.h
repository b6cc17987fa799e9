#pragma once

#include <vector>

#include <QByteArray>

#include "protocol/wire_frame.h"

// What the VISCA cameras on a line say back to a frame they heard, as a camera does: a command
// the camera knows gets an ACK and a completion on socket 1, one it does not know a syntax error;
// over IP each answer goes behind the header with the sequence number of the datagram it answers,
// and a sequence reset is acknowledged. A message for an address with no camera gets nothing, and
// Pelco frames get nothing at all: Pelco cameras do not answer.
std::vector<QByteArray> AnswersTo(const WireFrame& heard, const std::vector<int>& addresses);
