#include "codec/codec_session.h"

std::unique_ptr<CodecSession> Codec::MakeSession(int wire_address,
                                                 const FrameFormat& format) const {
    return std::make_unique<CodecSession>(*this, wire_address, format);
}
