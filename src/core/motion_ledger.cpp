#include "motion_ledger.h"

#include <algorithm>

MotionLedger::Entry* MotionLedger::Find(int camera, const Route& route) {
    const auto found = std::find_if(m_moving.begin(), m_moving.end(), [&](const Entry& entry) {
        return entry.camera == camera && entry.route == route;
    });
    return found == m_moving.end() ? nullptr : &*found;
}

MotionLedger::Entry& MotionLedger::EntryFor(int camera, const Route& route) {
    if (Entry* const entry = Find(camera, route)) {
        return *entry;
    }
    Entry entry;
    entry.camera = camera;
    entry.route = route;
    return m_moving.emplace_back(entry);
}

void MotionLedger::MotionSent(int camera, const Route& route, std::uint64_t id) {
    Entry& entry = EntryFor(camera, route);
    entry.motion_id = id;
    entry.stop.taken = 0;
}

void MotionLedger::StopGoing(int camera, const Route& route, int parts, std::uint64_t first_id) {
    if (Entry* const entry = Find(camera, route)) {
        // The parts taken of a stop sent before this one, since the last motion, stay taken.
        entry->stop = {first_id, parts, entry->stop.taken};
    }
}

MotionLedger::StopEnd MotionLedger::StopPartEnded(int camera, const Route& route, std::uint64_t id,
                                                  int part, bool taken) {
    Entry* const entry = Find(camera, route);
    if (entry == nullptr) {
        return StopEnd::Nothing;
    }
    if (!taken) {
        // Only the stop sent last is owed again: an older one was sent again since.
        if (!entry->stop.Going() || id < entry->stop.first_id) {
            return StopEnd::Nothing;
        }
        entry->stop_owed = true;
        entry->stop = {};
        return StopEnd::Owed;
    }
    // Any stop sent since the camera's last motion that the camera took counts, however late it
    // said so: its parts are the same messages.
    const bool after_motion = id > entry->motion_id;
    if (!after_motion && (!entry->stop.Going() || id < entry->stop.first_id)) {
        return StopEnd::Nothing;
    }
    entry->stop.taken |= 1U << static_cast<unsigned>(part);
    const int parts = std::clamp(entry->stop.parts, 1, 32);
    const std::uint32_t all = parts == 32 ? ~0U : (1U << static_cast<unsigned>(parts)) - 1U;
    if ((entry->stop.taken & all) != all) {
        return StopEnd::Nothing;
    }
    if (after_motion) {
        m_moving.erase(m_moving.begin() + (entry - m_moving.data()));
        return StopEnd::Still;
    }
    // A stop owed from before the camera's newest motion was taken: the motion goes on, and no
    // stop is owed any more.
    entry->stop_owed = false;
    entry->stop = {};
    return StopEnd::Nothing;
}

void MotionLedger::StopOwed(int camera, const Route& route) {
    EntryFor(camera, route).stop_owed = true;
}

bool MotionLedger::Forget(int camera, const Route& route) {
    Entry* const entry = Find(camera, route);
    if (entry == nullptr) {
        return false;
    }
    m_moving.erase(m_moving.begin() + (entry - m_moving.data()));
    return true;
}

bool MotionLedger::IsMoving(int camera) const {
    return std::any_of(m_moving.begin(), m_moving.end(),
                       [camera](const Entry& entry) { return entry.camera == camera; });
}

bool MotionLedger::AnyOwed() const {
    return std::any_of(m_moving.begin(), m_moving.end(),
                       [](const Entry& entry) { return entry.stop_owed; });
}
