#pragma once

#include <cstdint>
#include <vector>

#include "links/route.h"

// Which cameras move, on which route, and which owe a stop. A camera is counted as moving from
// the first motion sent to it (taken by the link or not: a refused message may follow one that
// moved it) until the camera took every part of a stop sent after its last motion (a VISCA stop
// is three messages), or, on a line that never answers, the line carried them. A stop that was
// refused, lost or not answered is owed: the camera still moves, and the stop goes again until it
// is taken, before anything else reaches the camera.
class MotionLedger {
public:
    // The stop sent last to a camera: the id of its first message (every later id of the camera
    // until the next stop is one of its parts), how many parts it has, and which were taken.
    struct StopAttempt {
        std::uint64_t first_id = 0;
        int parts = 0;
        std::uint32_t taken = 0;

        bool Going() const { return first_id != 0; }
        bool operator==(const StopAttempt&) const = default;
    };
    struct Entry {
        int camera = 0;
        Route route;
        bool stop_owed = false;
        // The id of the motion last sent: only a stop sent after it ends the camera's motion.
        std::uint64_t motion_id = 0;
        StopAttempt stop;

        bool operator==(const Entry&) const = default;
    };

    // A motion went out for the camera on the route, as the message with the id.
    void MotionSent(int camera, const Route& route, std::uint64_t id);
    // A stop of so many parts goes out for the camera on the route now, its first part with the
    // id given.
    void StopGoing(int camera, const Route& route, int parts, std::uint64_t first_id);
    // How a part of a stop ended: the camera is still from now on, its stop is owed, or nothing
    // changed for the ledger (a part of many, or a stop owed from before a newer motion, which is
    // then owed no more).
    enum class StopEnd { Still, Owed, Nothing };
    StopEnd StopPartEnded(int camera, const Route& route, std::uint64_t id, int part, bool taken);
    // The camera moves on the route and owes a stop there (a stop that could not be framed at
    // all, or a motion a past run left).
    void StopOwed(int camera, const Route& route);
    // Nothing moves the camera on the route after all: the way's far end refused to act for
    // this program (a site whose camera another desk controls, and which stopped whatever this
    // desk moved when control passed). False when it was not moving there.
    bool Forget(int camera, const Route& route);

    bool IsMoving(int camera) const;
    bool AnyOwed() const;
    // Every camera that moves, with the route it moves on; a camera moved on two routes (its
    // protocol changed while a stop was owed) is there twice.
    const std::vector<Entry>& Moving() const { return m_moving; }

private:
    Entry* Find(int camera, const Route& route);
    // The camera's entry on the route, made (moving, nothing sent yet) if it has none.
    Entry& EntryFor(int camera, const Route& route);

    std::vector<Entry> m_moving;
};
