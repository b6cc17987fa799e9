#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <vector>

#include <QObject>

#include "camera_model.h"
#include "protocol/frame_assembly.h"
#include "protocol/frame_hand_over.h"

// How the cameras hear their line: the protocols they take (both, as domes that detect the
// protocol do, or one), and the Pelco-P wire address of camera 1.
struct CameraProtocol {
    Protocols protocols = Protocols::Both();
    int pelco_p_address_base = 0;
};

// The cameras on one line, one for each address, as they hear it: frames are found in the bytes
// the way the keypad finds them (a start byte, then the rest of the frame), a frame whose checksum
// or check byte is wrong is counted and ignored, and frames for other addresses go unheard, as on
// a real bus.
class CameraBus final : public QObject, private FrameHandOver {
    Q_OBJECT

public:
    // now gives the time in seconds; the cameras move on to it before each frame and each tick.
    CameraBus(const std::vector<int>& addresses, std::function<double()> now,
              CameraProtocol protocol = {});

    // Bytes as a serial line delivers them.
    void Receive(std::span<const std::uint8_t> bytes);
    // One datagram, which carries one frame.
    void ReceiveDatagram(std::span<const std::uint8_t> datagram);
    // Moves every camera on to the present.
    void Tick();

    std::vector<int> Addresses() const;
    const CameraModel* Camera(int address) const;
    int BadChecksums() const { return m_bad_checksums; }
    double Now() const { return m_now(); }
    const CameraProtocol& ProtocolHeard() const { return m_protocol; }

signals:
    // A frame a camera acted on.
    void FrameApplied(int address, const WireFrame& frame);
    // A frame dropped for its checksum or check byte.
    void FrameRejected(const WireFrame& frame);

private:
    void SerialFramesArrived() override;
    void NetFramesArrived() override {}
    void Take(const WireFrame& frame);

    std::map<int, CameraModel> m_cameras;
    std::function<double()> m_now;
    CameraProtocol m_protocol;
    double m_last_tick = 0.0;
    AssemblyBuffer m_buffer;
    int m_bad_checksums = 0;
};

// The addresses a list in the keypad's syntax ("1-8", "3,5,7-10") names, in order.
std::vector<int> AddressesInList(const QString& list);
