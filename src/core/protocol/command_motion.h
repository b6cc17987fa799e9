#pragma once

#include "protocol/command_frame.h"

// What a command does to a camera's motion: it sets the camera moving until a stop (pan, tilt,
// zoom, focus or iris bits), it is the stop (a standard command with none of them), or it leaves
// the motion as it is (an extended command such as a preset or an AUX switch).
enum class CommandMotion { Moves, Stops, Neither };

CommandMotion MotionOfCommand(const CommandFrame& command);
