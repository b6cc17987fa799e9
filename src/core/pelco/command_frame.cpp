#include "pelco/command_frame.h"

std::uint8_t FrameChecksum(const CommandFrame& frame) {
    unsigned sum = 0;
    for (std::size_t i = 1; i <= 5; ++i) {
        sum += frame[i];
    }
    return static_cast<std::uint8_t>(sum & 0xFFu);
}

CommandFrame BuildCommandFrame(std::uint8_t address, std::uint8_t command1, std::uint8_t command2,
                               std::uint8_t data1, std::uint8_t data2) {
    CommandFrame frame{kSyncByte, address, command1, command2, data1, data2, 0};
    frame[6] = FrameChecksum(frame);
    return frame;
}
