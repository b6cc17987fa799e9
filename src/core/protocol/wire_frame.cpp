#include "protocol/wire_frame.h"

#include "codec/codec_table.h"
#include "protocol/pelco_d.h"
#include "protocol/pelco_p.h"

FrameShape ShapeOf(Protocol protocol) {
    return CodecFor(protocol).Shape();
}

WireFrame::WireFrame(const CommandFrame& frame)
    : m_size(frame.size()), m_protocol(Protocol::PelcoD) {
    static_assert(std::tuple_size_v<CommandFrame> == pelco_d::kFrameSize);
    std::copy(frame.begin(), frame.end(), m_bytes.begin());
}

WireFrame::WireFrame(const PelcoPBytes& bytes)
    : m_bytes(bytes), m_size(bytes.size()), m_protocol(Protocol::PelcoP) {
    static_assert(std::tuple_size_v<PelcoPBytes> == pelco_p::kFrameSize);
}

std::optional<WireFrame> WireFrame::FromBytes(Protocol protocol,
                                              std::span<const std::uint8_t> bytes) {
    if (bytes.size() != ShapeOf(protocol).size) {
        return std::nullopt;
    }
    if (protocol == Protocol::PelcoD) {
        CommandFrame frame;
        std::copy(bytes.begin(), bytes.end(), frame.begin());
        return WireFrame(frame);
    }
    PelcoPBytes frame;
    std::copy(bytes.begin(), bytes.end(), frame.begin());
    return WireFrame(frame);
}
