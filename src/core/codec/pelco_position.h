#pragma once

#include <cstdint>
#include <optional>

#include <QString>

#include "codec/camera_position.h"
#include "pelco/command_frame.h"

// Asking a Pelco dome where it points: one query per axis (command 2 0x51 pan, 0x53 tilt, 0x55
// zoom), each answered with a frame of its own (0x59, 0x5B, 0x5D) whose data bytes hold the value,
// high byte first. Pan and tilt are in hundredths of a degree: pan 0-35999 clockwise; tilt 0 at
// the horizon, 1-9000 below it (9000 straight down) and 35999 down to 27000 above it. Zoom is the
// lens's position as a share of its range, 0-65535.
namespace pelco_position {

enum class Axis { Pan, Tilt, Zoom };

CommandFrame QueryFrame(std::uint8_t address, Axis axis);
CommandFrame AnswerFrame(std::uint8_t address, Axis axis, std::uint16_t value);

// The axis a frame asks for, or nothing for a frame that is no query.
std::optional<Axis> QueryIn(const CommandFrame& frame);
// What an answer frame tells, or nothing for a frame that is no answer.
std::optional<HeardPosition> AnswerIn(const CommandFrame& frame);

// A query or an answer in plain words ("query pan position", "tilt position -12.50 degrees");
// nothing for any other frame.
std::optional<QString> Describe(const CommandFrame& frame);

// The values of each axis on the wire, from the camera's degrees and zoom share, and back.
std::uint16_t PanValue(double degrees);
std::uint16_t TiltValue(double degrees_up);
std::uint16_t ZoomValue(double share);
double PanDegrees(std::uint16_t value);
double TiltDegrees(std::uint16_t value);
double ZoomShare(std::uint16_t value);

}  // namespace pelco_position
