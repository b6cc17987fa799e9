#pragma once

#include "camera_model.h"
#include "protocol/wire_frame.h"

// The axes a VISCA drive message sets: pan and tilt, the zoom or the focus, each its own message,
// so that a zoom stop leaves the pan running. Nothing for any other frame.
DriveAxes ViscaDriveAxes(const WireFrame& frame);
