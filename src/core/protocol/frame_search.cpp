#include "protocol/frame_search.h"

#include "codec/codec_table.h"
#include "protocol/frame_format.h"
#include "protocol/pelco_p.h"

namespace {

std::optional<Protocol> StartedBy(std::uint8_t byte, Protocols protocols) {
    for (const Codec* codec : AllCodecs()) {
        if (protocols.Contains(codec->Id()) && byte == codec->Shape().start) {
            return codec->Id();
        }
    }
    return std::nullopt;
}

}  // namespace

bool FrameHolds(const WireFrame& frame) {
    if (frame.GetProtocol() == Protocol::PelcoP &&
        (frame.size() != pelco_p::kFrameSize || frame[6] != pelco_p::kEnd)) {
        return false;
    }
    return CheckFrame(frame).verdict != FrameCheck::Verdict::Wrong;
}

FrameSearch SearchFrame(std::span<const std::uint8_t> bytes, Protocols protocols) {
    using Found = FrameSearch::Found;
    for (std::size_t offset = 0; offset < bytes.size(); ++offset) {
        const std::optional<Protocol> protocol = StartedBy(bytes[offset], protocols);
        if (!protocol) {
            continue;
        }
        const std::size_t size = ShapeOf(*protocol).size;
        if (bytes.size() - offset < size) {
            return {Found::Partial, offset, {}};
        }
        const WireFrame frame =
            WireFrame::FromBytes(*protocol, bytes.subspan(offset, size)).value();
        return {FrameHolds(frame) ? Found::Frame : Found::BadCandidate, offset, frame};
    }
    return {};
}
