#pragma once

#include <algorithm>
#include <optional>
#include <set>
#include <utility>

#include "remote_clock.h"

// The remote control's clock moved by the test: Advance runs each wake-up once it is due, the
// earliest first, at its own time.
class ManualRemoteClock final : public RemoteClock {
public:
    std::chrono::milliseconds Now() const override { return m_now; }
    std::unique_ptr<RemoteTimer> NewTimer() override { return std::make_unique<Timer>(*this); }

    void Advance(std::chrono::milliseconds by) {
        const std::chrono::milliseconds end = m_now + by;
        while (Timer* due = Earliest(end)) {
            m_now = std::max(m_now, *due->at);
            std::function<void()> task = std::move(due->task);
            due->Cancel();
            task();
        }
        m_now = end;
    }
    // Whether any wake-up is set.
    bool WakeUpPending() const {
        return std::any_of(m_timers.begin(), m_timers.end(),
                           [](const Timer* timer) { return timer->Pending(); });
    }

private:
    struct Timer final : RemoteTimer {
        explicit Timer(ManualRemoteClock& clock) : clock(clock) { clock.m_timers.insert(this); }
        ~Timer() override { clock.m_timers.erase(this); }
        void Start(std::chrono::milliseconds delay, std::function<void()> next) override {
            at = clock.m_now + delay;
            task = std::move(next);
        }
        void Cancel() override {
            at.reset();
            task = nullptr;
        }
        bool Pending() const override { return at.has_value(); }

        ManualRemoteClock& clock;
        std::optional<std::chrono::milliseconds> at;
        std::function<void()> task;
    };

    Timer* Earliest(std::chrono::milliseconds end) const {
        Timer* earliest = nullptr;
        for (Timer* timer : m_timers) {
            if (timer->at && *timer->at <= end && (!earliest || *timer->at < *earliest->at)) {
                earliest = timer;
            }
        }
        return earliest;
    }

    std::chrono::milliseconds m_now{0};
    std::set<Timer*> m_timers;
};
