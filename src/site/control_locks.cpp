#include "control_locks.h"

const char* LockChangeName(LockChange change) {
    switch (change) {
        case LockChange::Claimed:
            return "claimed";
        case LockChange::TakenOver:
            return "taken";
        case LockChange::FreedIdle:
            return "idle";
        case LockChange::FreedCameraChange:
            return "camera-change";
        case LockChange::FreedDeskGone:
            return "desk-gone";
        case LockChange::FreedByHolder:
            return "freed";
        case LockChange::FreedByAdmin:
            return "admin";
        case LockChange::FreedAll:
            return "site";
    }
    return "freed";
}

LockResult ControlLocks::Claim(int camera, const QString& desk, const DeskRights& rights,
                               std::chrono::milliseconds now) {
    LockResult result;
    auto held = m_locks.find(camera);
    if (held != m_locks.end() && held->second.holder == desk) {
        held->second.last_action = now;
        result.granted = true;
        return result;
    }
    LockChange change = LockChange::Claimed;
    QString previous;
    if (held != m_locks.end()) {
        const Lock& lock = held->second;
        // A lock past its idle time is free, whether or not the timer has freed it yet.
        if (IsIdle(lock, now)) {
            result.events.push_back(Release(camera, LockChange::FreedIdle));
        } else if (!lock.exclusive && rights.priority < lock.priority) {
            change = LockChange::TakenOver;
            previous = lock.holder;
        } else {
            result.holder = lock.holder;
            return result;
        }
    }
    if (const std::optional<int> other = CameraOf(desk)) {
        result.events.push_back(Release(*other, LockChange::FreedCameraChange));
    }
    m_locks[camera] = Lock{desk, now, rights.priority, rights.exclusive, now};
    result.events.push_back({camera, change, desk, previous});
    result.granted = true;
    return result;
}

LockResult ControlLocks::Free(int camera, const QString& desk, const DeskRights& rights,
                              std::chrono::milliseconds now) {
    LockResult result;
    const auto held = m_locks.find(camera);
    if (held == m_locks.end()) {
        result.granted = true;
        return result;
    }
    if (held->second.holder == desk) {
        result.events.push_back(Release(camera, LockChange::FreedByHolder));
    } else if (IsIdle(held->second, now)) {
        result.events.push_back(Release(camera, LockChange::FreedIdle));
    } else if (rights.admin) {
        result.events.push_back(Release(camera, LockChange::FreedByAdmin));
    } else {
        result.holder = held->second.holder;
        return result;
    }
    result.granted = true;
    return result;
}

std::vector<LockEvent> ControlLocks::DeskGone(const QString& desk) {
    std::vector<LockEvent> events;
    if (const std::optional<int> camera = CameraOf(desk)) {
        events.push_back(Release(*camera, LockChange::FreedDeskGone));
    }
    return events;
}

std::vector<LockEvent> ControlLocks::FreeIdle(std::chrono::milliseconds now) {
    std::vector<int> idle;
    for (const auto& [camera, lock] : m_locks) {
        if (IsIdle(lock, now)) {
            idle.push_back(camera);
        }
    }
    std::vector<LockEvent> events;
    events.reserve(idle.size());
    for (const int camera : idle) {
        events.push_back(Release(camera, LockChange::FreedIdle));
    }
    return events;
}

std::vector<LockEvent> ControlLocks::FreeAll() {
    std::vector<LockEvent> events;
    while (!m_locks.empty()) {
        events.push_back(Release(m_locks.begin()->first, LockChange::FreedAll));
    }
    return events;
}

std::optional<std::chrono::milliseconds> ControlLocks::NextIdle() const {
    std::optional<std::chrono::milliseconds> next;
    for (const auto& [camera, lock] : m_locks) {
        const std::chrono::milliseconds at = lock.last_action + m_idle;
        if (!next || at < *next) {
            next = at;
        }
    }
    return next;
}

const ControlLocks::Lock* ControlLocks::LockOf(int camera) const {
    const auto held = m_locks.find(camera);
    return held != m_locks.end() ? &held->second : nullptr;
}

std::optional<int> ControlLocks::CameraOf(const QString& desk) const {
    for (const auto& [camera, lock] : m_locks) {
        if (lock.holder == desk) {
            return camera;
        }
    }
    return std::nullopt;
}

LockEvent ControlLocks::Release(int camera, LockChange change) {
    const auto held = m_locks.find(camera);
    LockEvent event{camera, change, {}, held->second.holder};
    m_locks.erase(held);
    return event;
}
