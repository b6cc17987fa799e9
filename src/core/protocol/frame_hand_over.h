#pragma once

// Receives the links' notices that bytes are waiting in their assembly buffers. The main window
// takes whole frames off the front while it handles a notice; the link does not touch its buffer
// meanwhile.
class FrameHandOver {
public:
    virtual ~FrameHandOver() = default;
    // At least one whole frame is buffered on the serial link, starting with a sync byte.
    virtual void SerialFramesArrived() = 0;
    // A datagram has been added to the network buffer, whatever the count.
    virtual void NetFramesArrived() = 0;
};
