#include "request_limits.h"

#include <algorithm>

bool CommandRate::Admit(const QString& client) {
    const std::chrono::milliseconds now = m_clock.Now();
    std::deque<std::chrono::milliseconds>& sent = m_sent[client];
    while (!sent.empty() && now - sent.front() >= std::chrono::seconds(1)) {
        sent.pop_front();
    }
    if (static_cast<int>(sent.size()) >= kCommandsPerSecond) {
        return false;
    }
    sent.push_back(now);
    return true;
}

std::chrono::milliseconds AuthFailures::WaitFor(const QString& address) const {
    const auto found = m_failures.find(address);
    if (found == m_failures.end()) {
        return std::chrono::milliseconds::zero();
    }
    return std::max(found->second.until - m_clock.Now(), std::chrono::milliseconds::zero());
}

void AuthFailures::Failed(const QString& address) {
    Record& record = m_failures[address];
    ++record.count;
    if (record.count > kFreeFailures) {
        const int doublings = std::min(record.count - kFreeFailures - 1, 16);
        const std::chrono::milliseconds wait =
            std::min(std::chrono::milliseconds(1000) * (1 << doublings), kLongestWait);
        record.until = m_clock.Now() + wait;
    }
}
