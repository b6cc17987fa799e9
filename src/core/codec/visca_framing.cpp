/*
 * Classifies the front of a byte buffer and keeps no state, so the reader calls it again after
 * each drop or read.
 */
#include "codec/visca_framing.h"

#include <algorithm>

#include "codec/visca_messages.h"

namespace visca {

namespace {

bool IsStartByte(std::uint8_t byte) {
    return (byte & 0x80) != 0 && byte != kTerminator;
}

}  // namespace

MessageSearch MessageAt(std::span<const std::uint8_t> bytes) {
    using Found = MessageSearch::Found;
    if (bytes.empty()) {
        return {Found::Partial, 0};
    }
    if (!IsStartByte(bytes[0])) {
        const auto start = std::find_if(bytes.begin(), bytes.end(), IsStartByte);
        return {Found::Noise, static_cast<std::size_t>(start - bytes.begin())};
    }
    const std::span<const std::uint8_t> window =
        bytes.first(std::min(bytes.size(), kLongestMessage));
    const auto terminator = std::find(window.begin(), window.end(), kTerminator);
    if (terminator == window.end()) {
        // Dropping only the start byte, not the whole window, keeps a real message that begins
        // further in.
        return window.size() < kLongestMessage ? MessageSearch{Found::Partial, bytes.size()}
                                               : MessageSearch{Found::Bad, 1};
    }
    const auto size = static_cast<std::size_t>(terminator - window.begin()) + 1;
    // 81 FF has size 2: 81 is dropped now and FF is noise on the next call.
    if (size < kShortestMessage) {
        return {Found::Bad, 1};
    }
    return {Found::Message, size};
}

}  // namespace visca
