/*
 * Turns the names of misbehaviours into flags, and changes what a VISCA camera says according to
 * them. A frame goes to Refusal before the camera acts on it and to Applied once it has; the two
 * share the set of cameras that have moved, which decides whether a stop is refused. Answer
 * rewrites outgoing replies separately. The late and other-port kinds are carried out by
 * CameraLine, not here.
 */
#include "camera_misbehaviour.h"

#include "camera_model.h"
#include "codec/codec_table.h"
#include "codec/visca_ip_header.h"
#include "codec/visca_replies.h"
#include "visca_drive_axes.h"

#include <array>
#include <utility>

namespace {

// Both functions below read this table, so a new kind needs an entry here and a larger array size.
const std::array<std::pair<const char*, bool CameraMisbehaviour::*>, 7> kKinds{{
    {"late", &CameraMisbehaviour::late},
    {"wrong-sequence", &CameraMisbehaviour::wrong_sequence},
    {"other-port", &CameraMisbehaviour::other_port},
    {"buffer-full-on-stop", &CameraMisbehaviour::buffer_full_on_stop},
    {"not-executable-on-stop", &CameraMisbehaviour::not_executable_on_stop},
    {"sequence-error", &CameraMisbehaviour::sequence_error},
    {"silent", &CameraMisbehaviour::silent},
}};

}  // namespace

QStringList MisbehaviourNames() {
    QStringList names;
    for (const auto& [name, flag] : kKinds) {
        names << QLatin1String(name);
    }
    return names;
}

bool AddMisbehaviour(CameraMisbehaviour& misbehaviour, const QString& name) {
    for (const auto& [kind, flag] : kKinds) {
        if (name == QLatin1String(kind)) {
            // Flags are only ever set, so several names add up, in any order.
            misbehaviour.*flag = true;
            return true;
        }
    }
    return false;
}

namespace {

QByteArray Bytes(const std::vector<std::uint8_t>& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())};
}

// Whether the frame is one of a VISCA drive's messages that stills its axes.
std::optional<bool> DriveStills(const WireFrame& frame) {
    // The result has three values: empty for a frame that is no drive, true for a stop, false for
    // a motion. Callers compare with == or != so that empty counts as neither.
    if (ViscaDriveAxes(frame) == DriveAxes::None) {
        return std::nullopt;
    }
    const std::optional<DecodedFrame> decoded = CodecFor(frame.GetProtocol()).Decode(frame);
    const Drive* const drive = decoded ? std::get_if<Drive>(&decoded->command) : nullptr;
    if (drive == nullptr) {
        return std::nullopt;
    }
    return drive->IsStop();
}

}  // namespace

// The number check comes first, then the refusal of stops. An empty result lets the camera act.
std::optional<std::vector<QByteArray>> ViscaMisbehaviour::Refusal(const WireFrame& frame,
                                                                  int address) {
    // Only VISCA over IP carries a number; for other frames this stays empty and the number check
    // is skipped.
    const std::optional<visca::Datagram> datagram =
        frame.GetProtocol() == Protocol::ViscaOverIp ? visca::Unwrap(frame.Bytes()) : std::nullopt;
    if (m_kinds.sequence_error && datagram) {
        if (visca::ControlOf(*datagram) == visca::Control::SequenceReset) {
            m_expected = 0;
            return std::nullopt;
        }
        if (datagram->type == visca::PayloadType::Command) {
            // A wrong number leaves the count alone: when 2 is expected, 5 is refused with an
            // error that carries 5, and 2 is still accepted next.
            if (datagram->sequence != m_expected) {
                return std::vector<QByteArray>{Bytes(visca::ControlDatagram(
                    visca::Control::SequenceNumberError, datagram->sequence))};
            }
            // Counted before the stop check below, so a refused stop uses up its number and the
            // repeat must carry the next one.
            ++m_expected;
        }
    }
    if (!m_kinds.RefusesStops() || DriveStills(frame) != true || !m_moved.contains(address)) {
        return std::nullopt;
    }
    // Forgotten at the first refusal, so the repeated stop is carried out.
    m_moved.erase(address);
    // With both kinds set, "buffer full" wins.
    const visca::Message error =
        visca::ErrorReply(address, m_kinds.buffer_full_on_stop ? 0 : 1,
                          m_kinds.buffer_full_on_stop ? visca::ErrorCode::BufferFull
                                                      : visca::ErrorCode::NotExecutable);
    if (!datagram) {
        return std::vector<QByteArray>{Bytes(error)};
    }
    // Over IP the refusal carries the number of the stop it answers.
    return std::vector<QByteArray>{
        Bytes(*visca::Wrap(visca::PayloadType::Reply, datagram->sequence, error))};
}

void ViscaMisbehaviour::Applied(const WireFrame& frame, int address) {
    // An empty result is not equal to false, so frames that are no drive leave the set alone.
    if (DriveStills(frame) == false) {
        m_moved.insert(address);
    }
}

QByteArray ViscaMisbehaviour::Answer(const QByteArray& answer) const {
    if (!m_kinds.wrong_sequence) {
        return answer;
    }
    const auto* const data = reinterpret_cast<const std::uint8_t*>(answer.constData());
    const std::optional<visca::Datagram> datagram =
        visca::Unwrap(std::span(data, static_cast<std::size_t>(answer.size())));
    // An answer without the IP header has no number to falsify and goes out unchanged.
    if (!datagram) {
        return answer;
    }
    return Bytes(*visca::Wrap(datagram->type, 0, datagram->payload));
}
