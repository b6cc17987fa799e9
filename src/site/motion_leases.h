#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <vector>

#include <QString>

#include "command/camera_command.h"

// The motions desks hold across the network, each with a lease: a press holds its motion until
// the time it gives, and a renewal moves that time on. A lease that runs out (a desk frozen, cut
// off, killed) ends its motion with a stop. Pure bookkeeping on the times given.
class MotionLeases {
public:
    struct Lease {
        QString desk;
        Drive drive;
        std::chrono::milliseconds until{0};
    };

    void Hold(int camera, const QString& desk, const Drive& drive,
              std::chrono::milliseconds until) {
        m_leases[camera] = Lease{desk, drive, until};
    }
    // The lease, which is gone from now on; whoever calls this stops the camera.
    std::optional<Lease> Forget(int camera);
    void ForgetAll() { m_leases.clear(); }
    const Lease* LeaseOf(int camera) const;
    // The cameras whose leases ran out by then, which are forgotten.
    std::vector<int> Lapsed(std::chrono::milliseconds now);
    // When the next lease runs out; nothing when none is held.
    std::optional<std::chrono::milliseconds> NextLapse() const;

private:
    std::map<int, Lease> m_leases;
};
