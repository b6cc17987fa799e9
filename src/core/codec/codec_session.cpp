#include "codec/codec_session.h"

#include "links/route.h"

std::unique_ptr<CodecSession> Codec::MakeSession(int wire_address,
                                                 const FrameFormat& format) const {
    return std::make_unique<CodecSession>(*this, wire_address, format);
}

std::unique_ptr<CodecSession> Codec::MakeSessionFor(const Route& route,
                                                    const CameraAccess& /*access*/) const {
    return MakeSession(route.wire_address, route.format);
}
