#include "links/serial_write.h"

void WriteFrameWithRts(SerialLine& line, const CommandFrame& frame,
                       std::chrono::milliseconds settle_pause, Pause& pause) {
    line.SetRts(false);
    switch (line.StartWrite(frame)) {
        case SerialLine::WriteStart::Failed:
            return;
        case SerialLine::WriteStart::Pending:
            if (line.WaitUntilWritten()) {
                pause.Wait(settle_pause);
            }
            break;
        case SerialLine::WriteStart::CompletedAtOnce:
            break;
    }
    line.SetRts(true);
}

std::chrono::milliseconds SettlePauseFor(int baud_rate) {
    return std::chrono::milliseconds(baud_rate == 9600 ? 10 : 30);
}
