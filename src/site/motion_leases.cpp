#include "motion_leases.h"

std::optional<MotionLeases::Lease> MotionLeases::Forget(int camera) {
    const auto found = m_leases.find(camera);
    if (found == m_leases.end()) {
        return std::nullopt;
    }
    Lease lease = found->second;
    m_leases.erase(found);
    return lease;
}

const MotionLeases::Lease* MotionLeases::LeaseOf(int camera) const {
    const auto found = m_leases.find(camera);
    return found != m_leases.end() ? &found->second : nullptr;
}

std::vector<int> MotionLeases::Lapsed(std::chrono::milliseconds now) {
    std::vector<int> lapsed;
    for (auto lease = m_leases.begin(); lease != m_leases.end();) {
        if (lease->second.until <= now) {
            lapsed.push_back(lease->first);
            lease = m_leases.erase(lease);
        } else {
            ++lease;
        }
    }
    return lapsed;
}

std::optional<std::chrono::milliseconds> MotionLeases::NextLapse() const {
    std::optional<std::chrono::milliseconds> next;
    for (const auto& [camera, lease] : m_leases) {
        if (!next || lease.until < *next) {
            next = lease.until;
        }
    }
    return next;
}
