#include "camera_bus.h"

#include <utility>

#include "codec/codec_table.h"
#include "codec/visca_ip_header.h"
#include "codec/visca_messages.h"
#include "links/address_list.h"
#include "pelco/drive_frames.h"
#include "position_answers.h"
#include "protocol/frame_format.h"
#include "visca_answers.h"
#include "visca_drive_axes.h"
#include "wire/frame_description.h"

CameraBus::CameraBus(const std::vector<int>& addresses, CameraClock now, CameraProtocol protocol)
    : m_now(std::move(now)), m_protocol(protocol), m_last_tick(m_now()) {
    for (int address : addresses) {
        m_cameras.try_emplace(address);
    }
}

void CameraBus::Receive(std::span<const std::uint8_t> bytes) {
    // The buffer is drained after every piece, so it keeps at most a partial frame and there is
    // always room for more.
    while (!bytes.empty()) {
        bytes = bytes.subspan(m_buffer.Append(bytes));
        while (const std::optional<TakenFrame> taken =
                   TakeFrameOrBadCandidate(m_buffer, m_protocol.protocols)) {
            if (taken->holds) {
                Take(taken->frame);
            } else {
                Reject(taken->frame);
            }
        }
    }
}

void CameraBus::ReceiveDatagram(std::span<const std::uint8_t> datagram) {
    for (const ScannedFrame& scanned : ScanFrames(datagram, m_protocol.protocols).found) {
        if (scanned.holds) {
            Take(scanned.frame);
        } else {
            Reject(scanned.frame);
        }
    }
}

namespace {

// The axes a drive applied to alone, as the camera window's log names them.
QString AxesNamed(DriveAxes axes) {
    switch (axes) {
        case DriveAxes::PanTilt:
            return QStringLiteral(" (pan-tilt)");
        case DriveAxes::Zoom:
            return QStringLiteral(" (zoom)");
        case DriveAxes::Focus:
            return QStringLiteral(" (focus)");
        case DriveAxes::None:
            break;
    }
    return {};
}

// The VISCA message a frame carries, behind its IP header or as it is; nothing for other frames.
std::optional<visca::Message> ViscaMessageOf(const WireFrame& frame) {
    if (frame.GetProtocol() == Protocol::Visca) {
        return visca::Message(frame.begin(), frame.end());
    }
    if (frame.GetProtocol() == Protocol::ViscaOverIp) {
        if (const std::optional<visca::Datagram> datagram = visca::Unwrap(frame.Bytes())) {
            return datagram->payload;
        }
    }
    return std::nullopt;
}

}  // namespace

void CameraBus::Take(const WireFrame& frame) {
    // The frame held its check; one whose command a camera does not know is not heard, as a dome
    // ignores a command it lacks, and it is no bad frame.
    const Codec& codec = CodecFor(frame.GetProtocol());
    const std::optional<DecodedFrame> decoded = codec.Decode(frame);
    const int address =
        decoded ? codec.CameraNumber(decoded->wire_address, m_protocol.pelco_p_address_base) : 1;
    if (const std::optional<std::vector<QByteArray>> refusal =
            m_misbehaviour.Refusal(frame, address)) {
        for (const QByteArray& answer : m_mute ? std::vector<QByteArray>{} : *refusal) {
            emit Answered(answer);
        }
        return;
    }
    const std::optional<visca::Message> visca_message = ViscaMessageOf(frame);
    const bool pelco =
        frame.GetProtocol() == Protocol::PelcoD || frame.GetProtocol() == Protocol::PelcoP;
    // In Pelco-D's layout with the camera's number as its address.
    const std::optional<CommandFrame> pelco_command =
        pelco && !decoded ? CommandOf(frame, m_protocol.pelco_p_address_base) : std::nullopt;
    const std::optional<int> zoom_speed =
        pelco_command ? ZoomSpeedOfFrame(*pelco_command) : std::nullopt;
    if (visca_message && visca::HasZeroPanTiltSpeed(*visca_message)) {
        // Refused as a camera refuses it (visca_answers.h), and not carried out.
    } else if (visca_message && visca::IsHome(*visca_message)) {
        const int home_address = (visca_message->front() & 0x0F);
        if (const auto camera = m_cameras.find(home_address); camera != m_cameras.end()) {
            Tick();
            camera->second.GoHome();
            emit FrameApplied(home_address, frame);
        }
    } else if (zoom_speed) {
        // A lens setting, no command of the neutral kind: the dome keeps it for its next zooms.
        const int lens_address = (*pelco_command)[1];
        if (const auto camera = m_cameras.find(lens_address); camera != m_cameras.end()) {
            Tick();
            camera->second.SetZoomSpeed(*zoom_speed);
            emit FrameApplied(lens_address, frame);
        }
    } else if (decoded) {
        if (const auto camera = m_cameras.find(address); camera != m_cameras.end()) {
            Tick();
            const DriveAxes axes = ViscaDriveAxes(frame);
            if (pelco) {
                camera->second.ApplyPelco(decoded->command);
            } else if (const auto* drive = std::get_if<Drive>(&decoded->command);
                       drive != nullptr && axes != DriveAxes::None) {
                camera->second.ApplyDriveAxes(*drive, axes);
            } else {
                camera->second.Apply(decoded->command);
            }
            m_misbehaviour.Applied(frame, address);
            emit FrameApplied(address, frame);
        }
    }
    if (m_mute) {
        return;
    }
    for (const QByteArray& answer : AnswersTo(frame, Addresses())) {
        emit Answered(m_misbehaviour.Answer(answer));
    }
    // A position told is where the camera is now, not where the last command left it.
    Tick();
    for (const QByteArray& answer :
         PositionAnswersTo(frame, m_protocol.pelco_p_address_base,
                           [this](int camera) { return Camera(camera); })) {
        emit Answered(answer);
    }
}

void CameraBus::ApplyCommand(int address, const CameraCommand& command, DriveAxes axes) {
    const auto camera = m_cameras.find(address);
    if (camera == m_cameras.end()) {
        return;
    }
    Tick();
    if (const auto* drive = std::get_if<Drive>(&command);
        drive != nullptr && axes != DriveAxes::None) {
        camera->second.ApplyDriveAxes(*drive, axes);
    } else {
        camera->second.Apply(command);
    }
    emit CommandApplied(address, QLatin1String(CommandName(command)) + AxesNamed(axes));
}

void CameraBus::Reject(const WireFrame& frame) {
    ++m_bad_checksums;
    emit FrameRejected(frame);
}

void CameraBus::Tick() {
    const double now = m_now();
    const double elapsed = now - m_last_tick;
    m_last_tick = now;
    for (auto& [address, camera] : m_cameras) {
        camera.Advance(elapsed);
    }
}

std::vector<int> CameraBus::Addresses() const {
    std::vector<int> addresses;
    for (const auto& [address, camera] : m_cameras) {
        addresses.push_back(address);
    }
    return addresses;
}

const CameraModel* CameraBus::Camera(int address) const {
    const auto camera = m_cameras.find(address);
    return camera == m_cameras.end() ? nullptr : &camera->second;
}

std::vector<int> AddressesInList(const QString& list) {
    // The list marks its addresses in an endpoint table; 1 stands for "named".
    EndpointTable table{};
    ApplyAddressList(list, 1, table);
    std::vector<int> addresses;
    for (std::size_t address = 1; address < table.size(); ++address) {
        if (table[address] == 1) {
            addresses.push_back(static_cast<int>(address));
        }
    }
    return addresses;
}
