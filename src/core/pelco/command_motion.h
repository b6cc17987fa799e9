#pragma once

#include "command/camera_command.h"
#include "pelco/command_frame.h"

// What a Pelco-D command does to a camera's motion: it sets the camera moving until a stop (pan,
// tilt, zoom, focus or iris bits), it is the stop (a standard command with none of them), or it
// leaves the motion as it is (an extended command such as a preset or an AUX switch).

CommandMotion MotionOfCommand(const CommandFrame& command);
