/*
 * Finds the first offset at which the codec of an accepted protocol sees a frame start, and lets
 * that codec judge the frame's worth of bytes there.
 */
#include "reception/frame_search.h"

#include "codec/codec_table.h"

bool FrameHolds(const WireFrame& frame) {
    return CodecFor(frame.GetProtocol()).Holds(frame);
}

FrameSearch SearchFrame(std::span<const std::uint8_t> bytes, Protocols protocols) {
    using Found = FrameSearch::Found;
    for (std::size_t offset = 0; offset < bytes.size(); ++offset) {
        const std::span<const std::uint8_t> rest = bytes.subspan(offset);
        for (const Codec* codec : AllCodecs()) {
            if (!protocols.Contains(codec->Id())) {
                continue;
            }
            const FrameExtent extent = codec->ExtentAt(rest);
            if (extent.kind == FrameExtent::Kind::NoStart) {
                continue;
            }
            if (extent.kind == FrameExtent::Kind::Partial) {
                // A partial start ends the search, even if a whole frame lies further on.
                return {Found::Partial, offset, {}};
            }
            // value() throws when FromBytes refuses the size, so a codec's ExtentAt and SizeFits
            // must agree.
            const WireFrame frame =
                WireFrame::FromBytes(codec->Id(), rest.first(extent.size)).value();
            return {FrameHolds(frame) ? Found::Frame : Found::BadCandidate, offset, frame};
        }
    }
    return {};
}
