#pragma once

#include "protocol/wire_frame.h"

// The way out for frames heard on the serial line: passed on to the network unchanged.
class FrameRelay {
public:
    virtual ~FrameRelay() = default;
    virtual void RelayFrame(const WireFrame& frame) = 0;
};
