#include "motion_ledger.h"

#include <algorithm>

void MotionLedger::MotionSent(int camera, const Route& route) {
    const auto same = std::find_if(m_moving.begin(), m_moving.end(), [&](const Entry& entry) {
        return entry.camera == camera && entry.route == route;
    });
    if (same == m_moving.end()) {
        m_moving.push_back({camera, route, false});
    }
}

void MotionLedger::StopSent(int camera, const Route& route, bool taken) {
    const auto same = std::find_if(m_moving.begin(), m_moving.end(), [&](const Entry& entry) {
        return entry.camera == camera && entry.route == route;
    });
    if (same == m_moving.end()) {
        return;
    }
    if (taken) {
        m_moving.erase(same);
    } else {
        same->stop_owed = true;
    }
}

void MotionLedger::StopLost(int camera, const Route& route) {
    const auto same = std::find_if(m_moving.begin(), m_moving.end(), [&](const Entry& entry) {
        return entry.camera == camera && entry.route == route;
    });
    if (same == m_moving.end()) {
        m_moving.push_back({camera, route, true});
    } else {
        same->stop_owed = true;
    }
}

bool MotionLedger::IsMoving(int camera) const {
    return std::any_of(m_moving.begin(), m_moving.end(),
                       [camera](const Entry& entry) { return entry.camera == camera; });
}
