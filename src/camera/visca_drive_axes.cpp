/*
 * Tells which axes a VISCA drive message sets, from its category and command bytes alone. A serial
 * frame is examined directly, one over IP after its header is taken off; a message that does not
 * unwrap, split or match gives None.
 */
#include "visca_drive_axes.h"

#include "codec/visca_ip_header.h"
#include "codec/visca_layout.h"

namespace {

DriveAxes AxesOfMessage(std::span<const std::uint8_t> message) {
    using namespace visca::layout;
    const std::optional<ControllerMessage> split = ControllerMessageOf(message);
    // The two bytes read below need a body of at least two; a shorter one names no drive.
    if (!split || split->kind != kCommand || split->body.size() < 2) {
        return DriveAxes::None;
    }
    const std::uint8_t category = split->body[0];
    const std::uint8_t command = split->body[1];
    if (category == kPanTilter && command == kPanTiltDrive) {
        return DriveAxes::PanTilt;
    }
    if (category == kCamera && command == kZoom) {
        return DriveAxes::Zoom;
    }
    if (category == kCamera && command == kFocus) {
        return DriveAxes::Focus;
    }
    return DriveAxes::None;
}

}  // namespace

DriveAxes ViscaDriveAxes(const WireFrame& frame) {
    if (frame.GetProtocol() == Protocol::Visca) {
        return AxesOfMessage(frame.Bytes());
    }
    if (frame.GetProtocol() == Protocol::ViscaOverIp) {
        if (const std::optional<visca::Datagram> datagram = visca::Unwrap(frame.Bytes())) {
            return AxesOfMessage(datagram->payload);
        }
    }
    return DriveAxes::None;
}
