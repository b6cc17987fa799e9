#pragma once

#include <functional>

// The cameras' clock: seconds from some start of its own. The cameras only ever take the time
// between two readings, so a test can give them a clock it moves by hand.
using CameraClock = std::function<double()>;

// The steady clock, counting from this call: what the cameras run on.
CameraClock SteadyClockFromNow();
