#include "reception/line_silence.h"

#include <algorithm>

#include "reception/frame_search.h"

namespace {

// A character on the line: a start bit, eight data bits, a stop bit.
constexpr std::int64_t kBitsPerCharacter = 10;

}  // namespace

LineSilence::LineSilence(int baud_rate)
    : m_gap(std::chrono::microseconds(kBitsPerCharacter * 3'500'000 / std::max(baud_rate, 1)) +
            kAdapterSlack) {}

bool LineSilence::EndedFrame(std::chrono::steady_clock::time_point now) {
    const bool ended = m_last && now - *m_last > m_gap;
    m_last = now;
    return ended;
}

void DropPartialFrame(AssemblyBuffer& buffer, Protocols protocols) {
    const FrameSearch search = SearchFrame(buffer.Bytes(), protocols);
    if (search.found == FrameSearch::Found::Partial) {
        buffer.Drop(search.offset + 1);
    }
}
