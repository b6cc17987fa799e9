#include "links/serial_write.h"

#include <algorithm>
#include <cstdint>

bool WriteFrameWithRts(SerialLine& line, const WireFrame& frame,
                       std::chrono::milliseconds settle_pause, Pause& pause) {
    line.SetRts(false);
    bool written = true;
    switch (line.StartWrite(frame)) {
        case SerialLine::WriteStart::Failed:
            return false;
        case SerialLine::WriteStart::Pending:
            written = line.WaitUntilWritten();
            if (written) {
                pause.Wait(settle_pause);
            }
            break;
        case SerialLine::WriteStart::CompletedAtOnce:
            break;
    }
    line.SetRts(true);
    return written;
}

std::chrono::milliseconds SettlePauseFor(int baud_rate) {
    return std::chrono::milliseconds(baud_rate == 9600 ? 10 : 30);
}

std::chrono::microseconds FrameTimeOnLine(int baud_rate, std::size_t frame_size) {
    constexpr std::int64_t kBitsPerByte = 10;
    const std::int64_t bits = static_cast<std::int64_t>(frame_size) * kBitsPerByte;
    const std::int64_t rate = std::max(baud_rate, 1);
    return std::chrono::microseconds(bits * 1'000'000 / rate) + SettlePauseFor(baud_rate);
}
