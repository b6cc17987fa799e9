#pragma once

#include <chrono>
#include <optional>

#include "reception/frame_assembly.h"

// A serial line that falls silent ends whatever frame was under way, as real receivers
// resynchronise on the gap between frames (Modbus RTU's three and a half character times): a
// stray byte, and a stop that follows it after a pause, must not read as one frame. The gap
// allows for what the system and a USB adapter add: such adapters hand bytes over in pieces up to
// their latency timer apart (16 ms on the common FTDI parts), even within one frame.
class LineSilence {
public:
    static constexpr std::chrono::microseconds kAdapterSlack{20000};

    explicit LineSilence(int baud_rate = 9600);

    // How long the line must stay silent to end a frame.
    std::chrono::microseconds Gap() const { return m_gap; }
    // Bytes arrived now: whether the line was silent long enough before them that a frame under
    // way has ended.
    bool EndedFrame(std::chrono::steady_clock::time_point now);

private:
    std::chrono::microseconds m_gap;
    std::optional<std::chrono::steady_clock::time_point> m_last;
};

// Drops a partial frame at the front of the buffer, start byte and all, and whatever noise then
// comes before the next start byte; whole frames waiting there stay.
void DropPartialFrame(AssemblyBuffer& buffer, Protocols protocols);
