#include "protocol/wire_frame.h"

#include "codec/codec_table.h"
#include "pelco/pelco_d.h"
#include "pelco/pelco_p.h"

WireFrame::WireFrame(const CommandFrame& frame)
    : m_size(frame.size()), m_protocol(Protocol::PelcoD) {
    static_assert(std::tuple_size_v<CommandFrame> == pelco_d::kFrameSize);
    std::copy(frame.begin(), frame.end(), m_bytes.begin());
}

WireFrame::WireFrame(const PelcoPBytes& bytes)
    : m_size(bytes.size()), m_protocol(Protocol::PelcoP) {
    static_assert(std::tuple_size_v<PelcoPBytes> == pelco_p::kFrameSize);
    std::copy(bytes.begin(), bytes.end(), m_bytes.begin());
}

std::optional<WireFrame> WireFrame::FromBytes(Protocol protocol,
                                              std::span<const std::uint8_t> bytes) {
    if (bytes.size() > kLargest || !CodecFor(protocol).SizeFits(bytes.size())) {
        return std::nullopt;
    }
    WireFrame frame;
    std::copy(bytes.begin(), bytes.end(), frame.m_bytes.begin());
    frame.m_size = bytes.size();
    frame.m_protocol = protocol;
    return frame;
}
