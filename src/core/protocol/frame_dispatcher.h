#pragma once

#include "protocol/command_frame.h"
#include "protocol/wire_frame.h"

// The one way out for every command: built as Pelco-D, sent in the protocol the settings name
// on the serial or the network link, link failures reported on the way.
class FrameDispatcher {
public:
    virtual ~FrameDispatcher() = default;
    virtual void DispatchFrame(const CommandFrame& frame) = 0;
};

// The way out for frames heard on the serial line: passed on to the network unchanged.
class FrameRelay {
public:
    virtual ~FrameRelay() = default;
    virtual void RelayFrame(const WireFrame& frame) = 0;
};
