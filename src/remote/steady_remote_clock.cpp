#include "steady_remote_clock.h"

#include <utility>

#include <QTimer>

namespace {

class QtRemoteTimer final : public RemoteTimer {
public:
    QtRemoteTimer() {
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

    void Start(std::chrono::milliseconds delay, std::function<void()> task) override {
        m_task = std::move(task);
        m_timer.start(delay);
    }
    void Cancel() override {
        m_timer.stop();
        m_task = nullptr;
    }
    bool Pending() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
    std::function<void()> m_task;
};

}  // namespace

SteadyRemoteClock::SteadyRemoteClock() {
    m_elapsed.start();
}

std::chrono::milliseconds SteadyRemoteClock::Now() const {
    return std::chrono::milliseconds(m_elapsed.elapsed());
}

std::unique_ptr<RemoteTimer> SteadyRemoteClock::NewTimer() {
    return std::make_unique<QtRemoteTimer>();
}
