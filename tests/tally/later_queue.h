#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <utility>

// The window's loop as a test runs it: work scheduled for later waits here until the test moves
// the time on, then runs in the order it fell due.
class LaterQueue {
public:
    using Clock = std::chrono::steady_clock;

    std::function<void(std::chrono::milliseconds, std::function<void()>)> After() {
        return [this](std::chrono::milliseconds wait, std::function<void()> work) {
            m_due.emplace(m_now + wait, std::move(work));
        };
    }
    std::function<Clock::time_point()> Now() {
        return [this] { return Clock::time_point{} + m_now; };
    }
    // Moves the time on by the step, running whatever falls due on the way.
    void Advance(std::chrono::milliseconds by) {
        const std::chrono::milliseconds until = m_now + by;
        while (!m_due.empty() && m_due.begin()->first <= until) {
            auto next = m_due.extract(m_due.begin());
            m_now = next.key();
            next.mapped()();
        }
        m_now = until;
    }
    std::chrono::milliseconds Time() const { return m_now; }

private:
    std::chrono::milliseconds m_now{0};
    std::multimap<std::chrono::milliseconds, std::function<void()>> m_due;
};
