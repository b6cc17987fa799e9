/*
 * Keeps one PositionWatch per camera number, made the first time a camera is picked, commanded or
 * sent to a preset, and passes events on to the watches they concern. A watch gets its route,
 * queries and period through Rewatch, with the faster period for the keypad's camera only. Moved,
 * Current and the answers heard use the watches that exist and make none.
 */
#include "position/camera_positions.h"

namespace {

const PositionWatch::Known kNothingKnown;

}  // namespace

PositionWatch& CameraPositions::WatchOf(int camera) {
    std::unique_ptr<PositionWatch>& watch = m_watches[camera];
    if (!watch) {
        // The watch's hooks hold this object's address, so it must stay in place as long as its
        // watches live.
        watch = std::make_unique<PositionWatch>(PositionWatch::Hooks{
            [this, camera](const Route& route, const WireFrame& frame) {
                return m_hooks.send(camera, route, frame);
            },
            m_hooks.busy, m_hooks.after, [this, camera] { m_hooks.changed(camera); }});
        Rewatch(camera, *watch, true);
    }
    return *watch;
}

void CameraPositions::Rewatch(int camera, PositionWatch& watch, bool anew) {
    Asking asking = m_hooks.asking(camera);
    // Set before Watch, which may start a round at once and then schedules the next one with this
    // period.
    watch.SetPeriod(camera == m_keypad_camera ? PositionWatch::kPeriod
                                              : PositionWatch::kOtherPeriod);
    watch.Watch(camera, asking.route, std::move(asking.queries), asking.allowed, anew);
}

void CameraPositions::PickKeypadCamera(int camera, bool anew) {
    const int before = m_keypad_camera;
    // Set before Rewatch, which picks the period by comparing with it.
    m_keypad_camera = camera;
    if (const auto old = m_watches.find(before); before != camera && old != m_watches.end()) {
        old->second->SetPeriod(PositionWatch::kOtherPeriod);
    }
    Rewatch(camera, WatchOf(camera), anew);
}

void CameraPositions::Reconfigure() {
    for (auto& [camera, watch] : m_watches) {
        Rewatch(camera, *watch, false);
    }
}

void CameraPositions::Commanded(int camera) {
    WatchOf(camera).Commanded(camera);
}

void CameraPositions::Heard(const Route& from, const HeardPosition& heard) {
    for (auto& entry : m_watches) {
        entry.second->Heard(from, heard);
    }
}

void CameraPositions::HeardOn(TransportKind way, const HeardPosition& heard) {
    for (auto& [camera, watch] : m_watches) {
        const Route& route = watch->WatchedRoute();
        // The watch is handed its own route, so transport and endpoint match and the wire address
        // alone decides. On the serial line two cameras with the same address there would both
        // take the answer.
        if (route.transport == way && (way == TransportKind::Serial || camera == m_keypad_camera)) {
            watch->Heard(route, heard);
        }
    }
}

void CameraPositions::WentToPreset(int camera, int preset) {
    WatchOf(camera).WentToPreset(camera, preset);
}

void CameraPositions::Moved(int camera) {
    if (const auto watch = m_watches.find(camera); watch != m_watches.end()) {
        watch->second->Moved(camera);
    }
}

const PositionWatch::Known& CameraPositions::Current() const {
    const auto watch = m_watches.find(m_keypad_camera);
    return watch != m_watches.end() ? watch->second->Current() : kNothingKnown;
}

std::map<int, PositionWatch::Known> CameraPositions::Answered() const {
    std::map<int, PositionWatch::Known> known;
    for (const auto& [camera, watch] : m_watches) {
        if (watch->Answered()) {
            known[camera] = watch->Current();
        }
    }
    return known;
}
