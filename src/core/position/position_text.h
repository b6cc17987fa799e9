#pragma once

#include <QString>

#include "position/position_watch.h"

// Where a camera points, in words.

// The keypad's short line: "preset 3" while the camera sits where the preset put it, else
// "P 23.5°  T -4.0°  Z 12%" for the axes the camera told ("P 55%  T 40%" as shares of the range),
// and nothing for a camera that never answered.
QString PositionLine(const PositionWatch::Known& known);
// The whole of it, as the tool prints it: "pan 23.50 tilt -4.00 zoom 12.0%" (degrees, or
// "pan 55.0% tilt 40.0%" as shares), the axes not told left out.
QString PositionWords(const CameraPosition& position);
