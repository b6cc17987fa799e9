#include "timing/pause.h"

#include <thread>

#include <QTimer>

void ThreadSleepPause::Wait(std::chrono::milliseconds duration) {
    std::this_thread::sleep_for(duration);
}

void EventLoopPause::Wait(std::chrono::milliseconds duration) {
    std::this_thread::sleep_for(duration);
}

void EventLoopPause::After(std::chrono::milliseconds duration, const std::function<void()>& then) {
    QTimer::singleShot(duration, &m_timers, then);
}
