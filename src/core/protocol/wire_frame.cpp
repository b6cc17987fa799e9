#include "protocol/wire_frame.h"

#include "protocol/pelco_d.h"
#include "protocol/pelco_p.h"

FrameShape ShapeOf(Protocol protocol) {
    return protocol == Protocol::PelcoP ? FrameShape{pelco_p::kStart, pelco_p::kFrameSize}
                                        : FrameShape{pelco_d::kSync, pelco_d::kFrameSize};
}

std::size_t Protocols::ShortestFrame() const {
    return m_pelco_d ? pelco_d::kFrameSize : pelco_p::kFrameSize;
}

WireFrame::WireFrame(Protocol protocol, std::span<const std::uint8_t> bytes)
    : m_size(std::min(bytes.size(), kLargest)), m_protocol(protocol) {
    std::copy_n(bytes.begin(), m_size, m_bytes.begin());
}
