#pragma once

#include "exchange/outgoing_message.h"
#include "pelco/command_frame.h"
#include "pelco/command_motion.h"

// A frame as a message, for tests that hand links messages of their own: for no camera unless
// named, to the endpoint given (none: the serial line's way).
inline OutgoingMessage MessageOf(const WireFrame& frame, int camera = 0,
                                 MessageKind kind = MessageKind::Other, Endpoint endpoint = {}) {
    OutgoingMessage message;
    message.camera = camera;
    message.kind = kind;
    message.payload = frame;
    message.route.endpoint = std::move(endpoint);
    message.route.transport =
        message.route.endpoint.IsSet() ? TransportKind::Udp : TransportKind::Serial;
    message.route.format.protocol = frame.GetProtocol();
    message.route.wire_address = camera;
    return message;
}

// A Pelco-D command as the owner sends it: for the camera it names, a stop or a motion as its
// bits say.
inline OutgoingMessage PelcoMessage(const CommandFrame& frame, Endpoint endpoint = {}) {
    const CommandMotion motion = MotionOfCommand(frame);
    return MessageOf(frame, frame[1],
                     motion == CommandMotion::Stops   ? MessageKind::Stop
                     : motion == CommandMotion::Moves ? MessageKind::Motion
                                                      : MessageKind::Other,
                     std::move(endpoint));
}
