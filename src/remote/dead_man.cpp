#include "dead_man.h"

#include <algorithm>
#include <utility>

DeadMan::DeadMan(RemoteClock& clock, std::function<void(int camera)> stop)
    : m_clock(clock), m_timer(clock.NewTimer()), m_stop(std::move(stop)) {}

DeadMan::~DeadMan() = default;

void DeadMan::Hold(int camera, Motion motion, std::chrono::milliseconds hold,
                   RemoteClientId client) {
    Forget(camera);
    m_holds.push_back({camera, motion, m_clock.Now() + hold, client});
    Arm();
}

void DeadMan::Forget(int camera) {
    std::erase_if(m_holds, [camera](const Entry& hold) { return hold.camera == camera; });
    Arm();
}

void DeadMan::ForgetAll() {
    m_holds.clear();
    Arm();
}

void DeadMan::ReleaseClient(RemoteClientId client) {
    StopWhere([client](const Entry& hold) { return hold.client == client; });
}

void DeadMan::ReleaseAll() {
    StopWhere([](const Entry&) { return true; });
}

std::optional<Motion> DeadMan::HeldMotion(int camera) const {
    const auto held = std::find_if(m_holds.begin(), m_holds.end(),
                                   [camera](const Entry& hold) { return hold.camera == camera; });
    return held == m_holds.end() ? std::nullopt : std::optional(held->motion);
}

void DeadMan::StopExpired() {
    const std::chrono::milliseconds now = m_clock.Now();
    StopWhere([now](const Entry& hold) { return hold.until <= now; });
}

void DeadMan::StopWhere(const std::function<bool(const Entry&)>& which) {
    // Taken out before the stops: a stop's callers may hold or forget again.
    std::vector<int> cameras;
    std::erase_if(m_holds, [&](const Entry& hold) {
        if (which(hold)) {
            cameras.push_back(hold.camera);
            return true;
        }
        return false;
    });
    Arm();
    for (const int camera : cameras) {
        m_stop(camera);
    }
}

void DeadMan::Arm() {
    if (m_holds.empty()) {
        m_timer->Cancel();
        return;
    }
    const auto first =
        std::min_element(m_holds.begin(), m_holds.end(),
                         [](const Entry& a, const Entry& b) { return a.until < b.until; });
    const std::chrono::milliseconds delay =
        std::max(first->until - m_clock.Now(), std::chrono::milliseconds::zero());
    m_timer->Start(delay, [this] { StopExpired(); });
}
