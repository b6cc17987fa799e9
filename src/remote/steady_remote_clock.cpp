#include "steady_remote_clock.h"

#include <utility>

SteadyRemoteClock::SteadyRemoteClock() {
    m_elapsed.start();
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
        // Moved out first: the task may set the next wake-up.
        std::function<void()> task = std::move(m_task);
        m_task = nullptr;
        if (task) {
            task();
        }
    });
}

std::chrono::milliseconds SteadyRemoteClock::Now() const {
    return std::chrono::milliseconds(m_elapsed.elapsed());
}

void SteadyRemoteClock::WakeIn(std::chrono::milliseconds delay, std::function<void()> task) {
    m_task = std::move(task);
    m_timer.start(delay);
}

void SteadyRemoteClock::Cancel() {
    m_timer.stop();
    m_task = nullptr;
}
