#include "bearing.h"

#include <cmath>

double ShortestTurn(double from, double to) {
    // The remainder is nearest zero, -180 to 180 both included; a half turn is kept as +180.
    const double turn = std::remainder(to - from, 360.0);
    return turn <= -180.0 ? turn + 360.0 : turn;
}
