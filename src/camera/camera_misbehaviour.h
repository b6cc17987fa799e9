#pragma once

#include <optional>
#include <set>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "protocol/wire_frame.h"

// The ways real VISCA cameras misbehave, that a virtual camera can be told to copy, so that every
// such camera is a test of the keypad.
struct CameraMisbehaviour {
    // Answers each message a second and a half late (past the keypad's answer time).
    bool late = false;
    // Answers over IP with the number 0 instead of the message's own.
    bool wrong_sequence = false;
    // Answers from another UDP port than the one it listens on.
    bool other_port = false;
    // The first stop message after a motion is refused, "buffer full" (y0 60 03 FF) or "not
    // executable" (y0 61 41 FF), and not carried out: the camera turns on.
    bool buffer_full_on_stop = false;
    bool not_executable_on_stop = false;
    // Counts its numbers from 0 after a reset and refuses any other number than the next
    // (0F 01), doing nothing with that message.
    bool sequence_error = false;
    // Never answers at all.
    bool silent = false;

    bool RefusesStops() const { return buffer_full_on_stop || not_executable_on_stop; }
};

// The names --misbehave takes, in the usage's order.
QStringList MisbehaviourNames();
// Adds the kind named to the set; false for a name that is no kind.
bool AddMisbehaviour(CameraMisbehaviour& misbehaviour, const QString& name);

// A VISCA camera misbehaving as told, over the messages it hears: what it says instead of acting
// on a message, and how its answers come out.
class ViscaMisbehaviour {
public:
    explicit ViscaMisbehaviour(CameraMisbehaviour kinds = {}) : m_kinds(kinds) {}

    const CameraMisbehaviour& Kinds() const { return m_kinds; }
    // What the camera at the address says instead of acting on the frame; nothing when it takes
    // the frame as a camera should.
    std::optional<std::vector<QByteArray>> Refusal(const WireFrame& frame, int address);
    // The camera at the address acted on the frame.
    void Applied(const WireFrame& frame, int address);
    // An answer as this camera puts it on the wire.
    QByteArray Answer(const QByteArray& answer) const;

private:
    CameraMisbehaviour m_kinds;
    // Cameras that moved since their last stop, whose next stop is refused once.
    std::set<int> m_moved;
    // The number the next command over IP must carry.
    std::uint32_t m_expected = 0;
};
