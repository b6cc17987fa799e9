#pragma once

// Receives the links' notices that bytes are waiting in their assembly buffers. The main window
// takes whole frames off the front while it handles a notice; the link does not touch its buffer
// meanwhile.
class FrameHandOver {
public:
    virtual ~FrameHandOver() = default;
    // A frame that holds (frame_search.h) is at the front of the serial link's buffer.
    virtual void SerialFramesArrived() = 0;
    // A datagram has arrived; the frame that holds within it, if any, is in the network buffer.
    virtual void NetFramesArrived() = 0;
};
