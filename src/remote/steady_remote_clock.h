#pragma once

#include <QElapsedTimer>

#include "remote_clock.h"

// The remote control's clock for the program: a monotonic clock and single-shot Qt timers.
class SteadyRemoteClock final : public RemoteClock {
public:
    SteadyRemoteClock();

    std::chrono::milliseconds Now() const override;
    std::unique_ptr<RemoteTimer> NewTimer() override;

private:
    QElapsedTimer m_elapsed;
};
