#pragma once

#include <vector>

#include "links/route.h"

// Which cameras move, on which route, and which owe a stop. A camera is counted as moving from
// the first motion frame sent to it (taken by the link or not: a refused frame may follow one
// that moved it) until a stop on the same route reached the wire. A stop the link refused is
// owed: the camera still moves, and the stop must go out before anything else reaches it.
class MotionLedger {
public:
    struct Entry {
        int camera = 0;
        Route route;
        bool stop_owed = false;
    };

    // A motion frame went out for the camera on the route.
    void MotionSent(int camera, const Route& route);
    // A stop went out for the camera on the route; taken tells whether the link took it. A stop
    // on another route than the camera moves on ends nothing.
    void StopSent(int camera, const Route& route, bool taken);

    // A stop that was taken never reached the wire after all (its link closed or failed with it
    // queued): the camera moves on that route again, and the stop is owed.
    void StopLost(int camera, const Route& route);

    bool IsMoving(int camera) const;
    // Every camera that moves, with the route it moves on; a camera moved on two routes (its
    // protocol changed while a stop was owed) is there twice.
    const std::vector<Entry>& Moving() const { return m_moving; }

private:
    std::vector<Entry> m_moving;
};
