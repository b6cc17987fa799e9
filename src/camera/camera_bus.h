#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <vector>

#include <QByteArray>
#include <QObject>

#include "camera_clock.h"
#include "camera_misbehaviour.h"
#include "camera_model.h"
#include "reception/frame_assembly.h"
#include "reception/line_silence.h"

// How the cameras hear their line: the protocols they take (both, as domes that detect the
// protocol do, or one), and the Pelco-P wire address of camera 1.
struct CameraProtocol {
    Protocols protocols = Protocols::Both();
    int pelco_p_address_base = 0;
};

// The cameras on one line, one for each address, as they hear it, in any protocol of the codec
// table (a Pelco dome reads its reserved presets as a Pelco dome does): frames are found in the
// bytes the way the keypad finds them (frame_search.h), and frames for other addresses go unheard,
// as on a real bus. A start byte whose frame's worth does not hold (its end byte or check byte is
// wrong) is counted as a bad frame and ignored, and the search goes on from the byte after it: a
// stray start byte before a good frame counts one bad frame and the good frame is still applied; a
// damaged frame counts one, and one more for each start byte among its own bytes.
class CameraBus final : public QObject {
    Q_OBJECT

public:
    // now gives the time; the cameras move on to it before each frame and each tick.
    CameraBus(const std::vector<int>& addresses, CameraClock now, CameraProtocol protocol = {});

    // Bytes as a serial line delivers them, in pieces of any size.
    void Receive(std::span<const std::uint8_t> bytes);
    // The line fell silent long enough to end a frame (line_silence.h): a frame under way is
    // dropped, as a dome's receiver drops it.
    void LineFellSilent() { DropPartialFrame(m_buffer, m_protocol.protocols); }
    // One datagram, framed on its own: its bytes never join another datagram's.
    void ReceiveDatagram(std::span<const std::uint8_t> datagram);
    // Moves every camera on to the present.
    void Tick();
    // A command that came by no line of bytes (an ONVIF request): the camera moves on to the
    // present, then acts on the part of a drive the axes name (the whole command with None).
    void ApplyCommand(int address, const CameraCommand& command, DriveAxes axes = DriveAxes::None);

    std::vector<int> Addresses() const;
    const CameraModel* Camera(int address) const;
    int BadChecksums() const { return m_bad_checksums; }
    double Now() const { return m_now(); }
    const CameraProtocol& ProtocolHeard() const { return m_protocol; }
    // A mute line says nothing back, as a one-way RS-485 line: no answers, no positions.
    void SetMute(bool mute) { m_mute = mute; }
    // The VISCA cameras misbehave as told (camera_misbehaviour.h).
    void SetMisbehaviour(const CameraMisbehaviour& kinds) {
        m_misbehaviour = ViscaMisbehaviour(kinds);
    }

signals:
    // A frame a camera acted on.
    void FrameApplied(int address, const WireFrame& frame);
    // A command a camera acted on that came whole, not as a frame (an ONVIF request's); what:
    // the command's name.
    void CommandApplied(int address, const QString& what);
    // The frame's worth after a start byte that did not hold, counted in BadChecksums().
    void FrameRejected(const WireFrame& frame);
    // What the cameras say back, to go out on the line to whoever sent the frame: VISCA cameras
    // answer every message, and every camera answers where it points when asked.
    void Answered(const QByteArray& bytes);

private:
    void Take(const WireFrame& frame);
    void Reject(const WireFrame& frame);

    std::map<int, CameraModel> m_cameras;
    CameraClock m_now;
    CameraProtocol m_protocol;
    double m_last_tick = 0.0;
    AssemblyBuffer m_buffer;
    int m_bad_checksums = 0;
    bool m_mute = false;
    ViscaMisbehaviour m_misbehaviour;
};

// The addresses a list in the keypad's syntax ("1-8", "3,5,7-10") names, in order.
std::vector<int> AddressesInList(const QString& list);
