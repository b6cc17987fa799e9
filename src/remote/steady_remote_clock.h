#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include "remote_clock.h"

// The remote control's clock for the program: a monotonic clock and a single-shot timer.
class SteadyRemoteClock final : public RemoteClock {
public:
    SteadyRemoteClock();

    std::chrono::milliseconds Now() const override;
    void WakeIn(std::chrono::milliseconds delay, std::function<void()> task) override;
    void Cancel() override;

private:
    QElapsedTimer m_elapsed;
    QTimer m_timer;
    std::function<void()> m_task;
};
