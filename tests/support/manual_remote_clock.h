#pragma once

#include <optional>
#include <utility>

#include "remote_clock.h"

// The remote control's clock moved by the test: Advance runs the wake-up once it is due.
class ManualRemoteClock final : public RemoteClock {
public:
    std::chrono::milliseconds Now() const override { return m_now; }
    void WakeIn(std::chrono::milliseconds delay, std::function<void()> task) override {
        m_wake_at = m_now + delay;
        m_task = std::move(task);
    }
    void Cancel() override {
        m_wake_at.reset();
        m_task = nullptr;
    }

    void Advance(std::chrono::milliseconds by) {
        m_now += by;
        while (m_wake_at && *m_wake_at <= m_now) {
            std::function<void()> task = std::move(m_task);
            Cancel();
            task();
        }
    }
    bool WakeUpPending() const { return m_wake_at.has_value(); }

private:
    std::chrono::milliseconds m_now{0};
    std::optional<std::chrono::milliseconds> m_wake_at;
    std::function<void()> m_task;
};
