/*
 * Supplies the Codec defaults for making a camera's session and for explaining why a command
 * cannot be sent. The session makers stand here because codec.h only forward-declares CodecSession
 * and Route.
 */
#include "codec/codec_session.h"

#include "links/route.h"

std::unique_ptr<CodecSession> Codec::MakeSession(int wire_address,
                                                 const FrameFormat& format) const {
    return std::make_unique<CodecSession>(*this, wire_address, format);
}

// Goes through the virtual MakeSession, so a codec that overrides only that one gets its own
// session here too.
std::unique_ptr<CodecSession> Codec::MakeSessionFor(const Route& route,
                                                    const CameraAccess& /*access*/) const {
    return MakeSession(route.wire_address, route.format);
}

CommandRefusal Codec::RefusalOf(const CameraCommand& command, int wire_address,
                                const FrameFormat& format) const {
    const std::optional<EncodedCommand> encoded = EncodeIn(command, wire_address, format);
    // An empty list of frames counts as a refusal, just like no result, and is then traced to the
    // address or the command.
    if (encoded && !encoded->empty()) {
        return {};
    }
    // Every protocol has a stop: one that cannot frame even that cannot reach the address.
    const std::optional<EncodedCommand> stop = EncodeIn(Drive{}, wire_address, format);
    if (!stop || stop->empty()) {
        return {CommandRefusal::Why::Address, QStringLiteral("%1 cannot carry address %2")
                                                  .arg(QLatin1String(Name()))
                                                  .arg(wire_address)};
    }
    return {CommandRefusal::Why::Command,
            QStringLiteral("%1 has no %2")
                .arg(QLatin1String(Name()), QLatin1String(CommandName(command)))};
}
