#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <vector>

#include <QString>

#include "desk_rights.h"

// How control of a camera changed hands.
enum class LockChange {
    Claimed,            // a free camera, by the desk's first control action
    TakenOver,          // by a desk of higher priority
    FreedIdle,          // no control action for the idle time
    FreedCameraChange,  // its desk claimed another camera
    FreedDeskGone,      // its desk's connection ended without a goodbye
    FreedByHolder,      // its desk gave it up
    FreedByAdmin,       // an administrator's release
    FreedAll,           // the site let go of every camera (it lost the broker)
};

// The change's name in the site's messages: "claimed", "taken", "idle", "camera-change",
// "desk-gone", "freed", "admin", "site".
const char* LockChangeName(LockChange change);

struct LockEvent {
    int camera = 0;
    LockChange change = LockChange::Claimed;
    // The desk that holds it now; empty when freed.
    QString holder;
    // The desk that held it before; empty when it was free.
    QString previous;

    bool operator==(const LockEvent&) const = default;
};

// What a desk's claim came to. A refused claim changes nothing.
struct LockResult {
    // The desk holds the camera (or, for a release, no longer does).
    bool granted = false;
    // Who holds it, when refused.
    QString holder;
    // Every change, in the order it happened: a camera freed by the camera change, a take-over,
    // the claim.
    std::vector<LockEvent> events;
};

// One lock per camera: who holds it, since when, at what priority, and when the last control
// action came. Control is claimed by a desk's first control action on a camera, not by looking
// at it; a desk of higher priority takes it over, one of equal or lower priority is refused (the
// first one keeps it); a desk holds one camera at a time, so claiming another frees the one it
// held. Control is freed after the idle time without a control action, when the desk goes, when
// it frees the camera, by an administrator's release. A desk whose rights say exclusive is
// taken over by nobody. Pure bookkeeping on the times given: no clock, no I/O.
class ControlLocks {
public:
    struct Lock {
        QString holder;
        std::chrono::milliseconds since{0};
        int priority = kLowestPriority;
        bool exclusive = false;
        std::chrono::milliseconds last_action{0};
    };

    explicit ControlLocks(std::chrono::milliseconds idle_release) : m_idle(idle_release) {}

    // A control action of the desk on the camera.
    LockResult Claim(int camera, const QString& desk, const DeskRights& rights,
                     std::chrono::milliseconds now);
    // The desk gives the camera up; an administrator frees it from whoever holds it. Freeing a
    // free camera is granted and changes nothing.
    LockResult Free(int camera, const QString& desk, const DeskRights& rights,
                    std::chrono::milliseconds now);
    std::vector<LockEvent> DeskGone(const QString& desk);
    // Every lock whose last control action is the idle time old or older.
    std::vector<LockEvent> FreeIdle(std::chrono::milliseconds now);
    std::vector<LockEvent> FreeAll();

    // When the next lock falls idle; nothing when none is held.
    std::optional<std::chrono::milliseconds> NextIdle() const;
    const Lock* LockOf(int camera) const;
    // The camera the desk holds, if any.
    std::optional<int> CameraOf(const QString& desk) const;
    std::chrono::milliseconds IdleRelease() const { return m_idle; }

private:
    bool IsIdle(const Lock& lock, std::chrono::milliseconds now) const {
        return now - lock.last_action >= m_idle;
    }
    LockEvent Release(int camera, LockChange change);

    std::chrono::milliseconds m_idle;
    std::map<int, Lock> m_locks;
};
