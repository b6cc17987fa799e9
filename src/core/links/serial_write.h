#pragma once

#include <chrono>

#include "links/serial_line.h"
#include "timing/pause.h"

// Writes one frame with RTS cleared around it. After a write that had to be waited for, RTS is
// held low for the settle pause so that the last stop bit is out before the adapter turns
// around. A write that fails at once leaves RTS cleared. True when the frame left the port.
bool WriteFrameWithRts(SerialLine& line, const WireFrame& frame,
                       std::chrono::milliseconds settle_pause, Pause& pause);

// 10 ms at 9600 bit/s, 30 ms at every other rate.
std::chrono::milliseconds SettlePauseFor(int baud_rate);

// How long one frame holds the line: its bits (each byte with a start and a stop bit: 70 for
// Pelco-D, 80 for Pelco-P) and the settle pause after them. Frames offered faster than this only
// queue up.
std::chrono::microseconds FrameTimeOnLine(int baud_rate, std::size_t frame_size);
