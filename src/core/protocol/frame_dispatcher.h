#pragma once

#include "protocol/command_frame.h"

// The one way out for every frame: picks the serial or the network link and reports link
// failures itself.
class FrameDispatcher {
public:
    virtual ~FrameDispatcher() = default;
    virtual void DispatchFrame(const CommandFrame& frame) = 0;
};
