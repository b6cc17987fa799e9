#include "intent_order.h"

#include <algorithm>

namespace {

constexpr std::size_t kMostSessions = 4096;

}  // namespace

bool IntentOrder::Accept(const QString& desk, const IntentStamp& stamp,
                         std::chrono::milliseconds now) {
    Newest& newest = m_sessions[Key(desk, stamp.session)];
    if (stamp.seq <= newest.seq) {
        return false;
    }
    newest = {stamp.seq, now};
    if (m_sessions.size() > kMostSessions) {
        m_sessions.erase(std::min_element(
            m_sessions.begin(), m_sessions.end(),
            [](const auto& a, const auto& b) { return a.second.heard < b.second.heard; }));
    }
    return true;
}

void IntentOrder::Forget(const QString& desk, const QString& session) {
    m_sessions.erase(Key(desk, session));
}
