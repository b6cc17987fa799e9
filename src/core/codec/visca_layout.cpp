/*
 * Maps preset actions to memory bytes and splits controller messages, checking a message's shape
 * before any part is handed out.
 */
#include "codec/visca_layout.h"

#include <algorithm>

#include "codec/visca_messages.h"

namespace visca::layout {

std::uint8_t MemoryAction(PresetCommand::Action action) {
    switch (action) {
        case PresetCommand::Action::Clear:
            return kMemoryReset;
        case PresetCommand::Action::Store:
            return kMemorySet;
        case PresetCommand::Action::Recall:
            break;
    }
    return kMemoryRecall;
}

std::optional<ControllerMessage> ControllerMessageOf(std::span<const std::uint8_t> message) {
    // Header, command or inquiry, category, at least one byte more, terminator.
    constexpr std::size_t kShortestControllerMessage = 5;
    // The first FF must be the last byte, and the mask keeps bit 3, so a broadcast 88 fails.
    if (message.size() < kShortestControllerMessage || message.size() > kLongestMessage ||
        (message[0] & 0xF8) != kControllerHeader || !IsCameraAddress(message[0] & 0x07) ||
        message.back() != kTerminator ||
        std::find(message.begin(), message.end(), kTerminator) != message.end() - 1) {
        return std::nullopt;
    }
    const std::uint8_t kind = message[1];
    if (kind != kCommand && kind != kInquiry) {
        return std::nullopt;
    }
    // 81 01 06 04 FF gives address 1 and body 06 04, a view that lasts only as long as the
    // message's bytes.
    return ControllerMessage{message[0] & 0x07, kind, message.subspan(2, message.size() - 3)};
}

}  // namespace visca::layout
