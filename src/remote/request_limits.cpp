#include "request_limits.h"

#include <algorithm>

namespace {

// kGuessDelay doubled for each step, up to kLongestGuessDelay.
std::chrono::milliseconds Doubled(int steps) {
    return std::min(kGuessDelay * (1 << std::clamp(steps, 0, 16)), kLongestGuessDelay);
}

// The most failures remembered: enough to know that the free ones are long spent.
constexpr std::size_t kMostRemembered = 4096;

}  // namespace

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

std::chrono::milliseconds GuessLimit::Failed(int earlier_on_connection) {
    const std::chrono::milliseconds now = m_clock.Now();
    while (!m_recent.empty() && now - m_recent.front() >= kGuessWindow) {
        m_recent.pop_front();
    }
    if (m_recent.size() >= kMostRemembered) {
        m_recent.pop_front();
    }
    m_recent.push_back(now);
    const int over_free = Recent() - kFreeGuesses;
    const std::chrono::milliseconds connection = Doubled(earlier_on_connection);
    return over_free > 0 ? std::max(connection, Doubled(over_free)) : connection;
}
