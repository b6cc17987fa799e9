#pragma once

// The shortest turn from one bearing to another in degrees, -180 (exclusive) to 180: a half
// turn either way counts as clockwise.
double ShortestTurn(double from, double to);
