#include "protocol/frame_assembly.h"

#include <algorithm>

std::size_t AssemblyBuffer::Append(std::span<const std::uint8_t> bytes) {
    const std::size_t taken = std::min(bytes.size(), kCapacity - m_count);
    std::copy_n(bytes.begin(), taken, m_bytes + m_count);
    m_count += taken;
    return taken;
}

void AssemblyBuffer::Resynchronise() {
    const std::uint8_t* sync = std::find(m_bytes, m_bytes + m_count, kSyncByte);
    const std::size_t dropped = static_cast<std::size_t>(sync - m_bytes);
    std::copy(m_bytes + dropped, m_bytes + m_count, m_bytes);
    m_count -= dropped;
}

std::optional<CommandFrame> AssemblyBuffer::TakeFrame() {
    CommandFrame frame;
    if (m_count < frame.size()) {
        return std::nullopt;
    }
    std::copy_n(m_bytes, frame.size(), frame.begin());
    std::copy(m_bytes + frame.size(), m_bytes + m_count, m_bytes);
    m_count -= frame.size();
    return frame;
}

std::optional<CommandFrame> TakeSynchronisedFrame(AssemblyBuffer& buffer) {
    if (buffer.Count() >= std::tuple_size_v<CommandFrame>) {
        buffer.Resynchronise();
    }
    return buffer.TakeFrame();
}

void AssembleSerialBytes(AssemblyBuffer& buffer, std::span<const std::uint8_t> bytes,
                         FrameHandOver* hand_over) {
    constexpr std::size_t kFrameSize = std::tuple_size_v<CommandFrame>;
    for (;;) {
        bytes = bytes.subspan(buffer.Append(bytes));
        if (buffer.Count() >= kFrameSize) {
            buffer.Resynchronise();
            if (buffer.Count() >= kFrameSize && hand_over != nullptr) {
                hand_over->SerialFramesArrived();
            }
        }
        if (bytes.empty() || buffer.IsFull()) {
            return;
        }
    }
}

void AssembleDatagram(AssemblyBuffer& buffer, std::span<const std::uint8_t> datagram,
                      FrameHandOver* hand_over) {
    constexpr std::size_t kFrameSize = std::tuple_size_v<CommandFrame>;
    buffer.Append(datagram.first(std::min(datagram.size(), kFrameSize)));
    if (buffer.Count() >= kFrameSize && buffer.Front() != kSyncByte) {
        buffer.Resynchronise();
    }
    if (hand_over != nullptr) {
        hand_over->NetFramesArrived();
    }
}
