#include "protocol/frame_assembly.h"

#include <algorithm>

namespace {

bool StartsFrame(std::uint8_t byte, Protocols protocols) {
    for (const Protocol protocol : {Protocol::PelcoD, Protocol::PelcoP}) {
        if (protocols.Contains(protocol) && byte == ShapeOf(protocol).start) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::size_t AssemblyBuffer::Append(std::span<const std::uint8_t> bytes) {
    const std::size_t taken = std::min(bytes.size(), kCapacity - m_count);
    std::copy_n(bytes.begin(), taken, m_bytes + m_count);
    m_count += taken;
    return taken;
}

void AssemblyBuffer::Resynchronise(Protocols protocols) {
    const std::uint8_t* start = std::find_if(m_bytes, m_bytes + m_count, [protocols](auto byte) {
        return StartsFrame(byte, protocols);
    });
    const std::size_t dropped = static_cast<std::size_t>(start - m_bytes);
    std::copy(m_bytes + dropped, m_bytes + m_count, m_bytes);
    m_count -= dropped;
}

std::optional<WireFrame> AssemblyBuffer::TakeFrame(Protocol protocol) {
    const std::size_t size = ShapeOf(protocol).size;
    if (m_count < size) {
        return std::nullopt;
    }
    const WireFrame frame(protocol, std::span(m_bytes, size));
    std::copy(m_bytes + size, m_bytes + m_count, m_bytes);
    m_count -= size;
    return frame;
}

std::optional<Protocol> AssemblyBuffer::FrontProtocol(Protocols protocols) const {
    for (const Protocol protocol : {Protocol::PelcoD, Protocol::PelcoP}) {
        if (m_count > 0 && protocols.Contains(protocol) && m_bytes[0] == ShapeOf(protocol).start) {
            return protocol;
        }
    }
    return std::nullopt;
}

std::optional<WireFrame> TakeSynchronisedFrame(AssemblyBuffer& buffer, Protocols protocols) {
    if (buffer.Count() >= protocols.ShortestFrame()) {
        buffer.Resynchronise(protocols);
    }
    const std::optional<Protocol> protocol = buffer.FrontProtocol(protocols);
    return protocol ? buffer.TakeFrame(*protocol) : std::nullopt;
}

void AssembleSerialBytes(AssemblyBuffer& buffer, std::span<const std::uint8_t> bytes,
                         FrameHandOver* hand_over, Protocols protocols) {
    const std::size_t shortest = protocols.ShortestFrame();
    for (;;) {
        bytes = bytes.subspan(buffer.Append(bytes));
        if (buffer.Count() >= shortest) {
            buffer.Resynchronise(protocols);
            const std::optional<Protocol> front = buffer.FrontProtocol(protocols);
            if (front && buffer.Count() >= ShapeOf(*front).size && hand_over != nullptr) {
                hand_over->SerialFramesArrived();
            }
        }
        if (bytes.empty() || buffer.IsFull()) {
            return;
        }
    }
}

void AssembleDatagram(AssemblyBuffer& buffer, std::span<const std::uint8_t> datagram,
                      FrameHandOver* hand_over, Protocol protocol) {
    const FrameShape shape = ShapeOf(protocol);
    buffer.Append(datagram.first(std::min(datagram.size(), shape.size)));
    if (buffer.Count() >= shape.size && buffer.Front() != shape.start) {
        buffer.Resynchronise(Protocols::Only(protocol));
    }
    if (hand_over != nullptr) {
        hand_over->NetFramesArrived();
    }
}
