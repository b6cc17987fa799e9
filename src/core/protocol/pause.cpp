#include "protocol/pause.h"

#include <thread>

void ThreadSleepPause::Wait(std::chrono::milliseconds duration) {
    std::this_thread::sleep_for(duration);
}
