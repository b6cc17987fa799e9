/*
 * Measures elapsed seconds on a monotonic clock, which changes of system time cannot disturb.
 */
#include "camera_clock.h"

#include <chrono>

CameraClock SteadyClockFromNow() {
    const auto start = std::chrono::steady_clock::now();
    return [start] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
}
