/*
 * Turns received bytes into whole frames in a fixed buffer that is read from the front. Serial
 * bytes pile up across calls, so a partial frame waits there for its rest, while a datagram is
 * searched by itself and only its frame is appended. The take functions later remove frames from
 * that buffer. Passing a failed start byte discards at least that byte, so the search loops end.
 */
#include "reception/frame_assembly.h"

#include <algorithm>

#include "reception/frame_search.h"

namespace {

// Drops noise and start bytes whose frame does not hold off the front; true when a frame that
// holds is then at the front.
bool DropToFrame(AssemblyBuffer& buffer, Protocols protocols) {
    for (;;) {
        const FrameSearch search = SearchFrame(buffer.Bytes(), protocols);
        switch (search.found) {
            case FrameSearch::Found::Frame:
                buffer.Drop(search.offset);
                return true;
            case FrameSearch::Found::BadCandidate:
                buffer.Drop(search.offset + 1);
                break;
            case FrameSearch::Found::Partial:
                buffer.Drop(search.offset);
                return false;
            case FrameSearch::Found::Nothing:
                buffer.Drop(buffer.Count());
                return false;
        }
    }
}

}  // namespace

std::size_t AssemblyBuffer::Append(std::span<const std::uint8_t> bytes) {
    const std::size_t taken = std::min(bytes.size(), Room());
    std::copy_n(bytes.begin(), taken, m_bytes + m_count);
    m_count += taken;
    return taken;
}

void AssemblyBuffer::Drop(std::size_t count) {
    count = std::min(count, m_count);
    std::copy(m_bytes + count, m_bytes + m_count, m_bytes);
    m_count -= count;
}

std::optional<TakenFrame> TakeFrameOrBadCandidate(AssemblyBuffer& buffer, Protocols protocols) {
    const FrameSearch search = SearchFrame(buffer.Bytes(), protocols);
    switch (search.found) {
        case FrameSearch::Found::Frame:
            // With two noise bytes before a 7-byte frame, 9 bytes go. The search result holds its
            // own copy of the frame, which outlives the drop.
            buffer.Drop(search.offset + search.frame.size());
            return TakenFrame{search.frame, true};
        case FrameSearch::Found::BadCandidate:
            buffer.Drop(search.offset + 1);
            return TakenFrame{search.frame, false};
        case FrameSearch::Found::Partial:
            buffer.Drop(search.offset);
            return std::nullopt;
        case FrameSearch::Found::Nothing:
            buffer.Drop(buffer.Count());
            return std::nullopt;
    }
    return std::nullopt;
}

std::optional<WireFrame> TakeSynchronisedFrame(AssemblyBuffer& buffer, Protocols protocols) {
    while (const std::optional<TakenFrame> taken = TakeFrameOrBadCandidate(buffer, protocols)) {
        if (taken->holds) {
            return taken->frame;
        }
    }
    return std::nullopt;
}

void AssembleSerialBytes(AssemblyBuffer& buffer, std::span<const std::uint8_t> bytes,
                         FrameHandOver* hand_over, Protocols protocols) {
    for (;;) {
        // Of 300 bytes arriving at an empty buffer, 255 are taken and 45 remain for the next pass.
        bytes = bytes.subspan(buffer.Append(bytes));
        if (DropToFrame(buffer, protocols) && hand_over != nullptr) {
            hand_over->SerialFramesArrived();
        }
        // Input left over while the buffer has room means that dropped noise or taken frames freed
        // space, so another pass can append. If the buffer is still full, the rest of the input is
        // lost.
        if (bytes.empty() || buffer.IsFull()) {
            return;
        }
    }
}

void AssembleDatagram(AssemblyBuffer& buffer, std::span<const std::uint8_t> datagram,
                      FrameHandOver* hand_over, Protocol protocol) {
    for (;;) {
        const FrameSearch search = SearchFrame(datagram, Protocols::Only(protocol));
        if (search.found == FrameSearch::Found::Frame) {
            // A frame that does not fit is left out whole, as Append would cut it short.
            if (buffer.Room() >= search.frame.size()) {
                buffer.Append(search.frame.Bytes());
            }
            break;
        }
        if (search.found != FrameSearch::Found::BadCandidate) {
            break;
        }
        // In the Pelco-D bytes FF FF 01 00 04 20 00 25 the first seven fail their check; one byte
        // on, 01+00+04+20+00 gives 25 and the frame holds.
        datagram = datagram.subspan(search.offset + 1);
    }
    if (hand_over != nullptr) {
        hand_over->NetFramesArrived();
    }
}
