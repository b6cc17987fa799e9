#pragma once

#include "protocol/wire_frame.h"

// The serial port as one frame write drives it. RS-485 adapters key their transmitter from RTS,
// so RTS is cleared while a frame is written and set once it has left.
class SerialLine {
public:
    enum class WriteStart { CompletedAtOnce, Pending, Failed };

    virtual ~SerialLine() = default;
    // Devices without an RTS line (a pseudo-terminal) refuse; the refusal is ignored.
    virtual void SetRts(bool high) = 0;
    virtual WriteStart StartWrite(const WireFrame& frame) = 0;
    // Waits until the bytes have left the port; false when the wait itself failed.
    virtual bool WaitUntilWritten() = 0;
};
