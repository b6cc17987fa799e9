#pragma once

#include "protocol/wire_frame.h"

// The serial link as routing sees it.
class SerialFrameWriter {
public:
    virtual ~SerialFrameWriter() = default;
    virtual void WriteSerialFrame(const WireFrame& frame) = 0;
};

// The network link as routing sees it. It sends to the routing state's current destination.
class NetworkFrameSender {
public:
    virtual ~NetworkFrameSender() = default;
    // Recreates both sockets and the receiver, reporting failures itself.
    virtual void RestartNetwork() = 0;
    // The send half of a restart alone, for a tool that only sends.
    virtual void RestartSendSocket() = 0;
    virtual void SendNetworkFrame(const WireFrame& frame) = 0;
};
