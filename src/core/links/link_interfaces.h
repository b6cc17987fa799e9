#pragma once

#include <QString>

#include "protocol/wire_frame.h"

// The serial link as routing sees it.
class SerialFrameWriter {
public:
    virtual ~SerialFrameWriter() = default;
    // True when the frame left the port.
    virtual bool WriteSerialFrame(const WireFrame& frame) = 0;
    // The device as the monitor names it ("serial /dev/ttyUSB0").
    virtual QString LinkName() const = 0;
};

// The network link as routing sees it. It sends to the routing state's current destination.
class NetworkFrameSender {
public:
    virtual ~NetworkFrameSender() = default;
    // Recreates both sockets and the receiver, reporting failures itself.
    virtual void RestartNetwork() = 0;
    // The send half of a restart alone, for a tool that only sends.
    virtual void RestartSendSocket() = 0;
    // True when the datagram was sent.
    virtual bool SendNetworkFrame(const WireFrame& frame) = 0;
    // The endpoint the link sends to now, as the monitor names it ("udp 192.168.0.93:6000").
    virtual QString DestinationName() const = 0;
};
