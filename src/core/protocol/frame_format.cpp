#include "protocol/frame_format.h"

#include "codec/codec_table.h"
#include "pelco/pelco_p.h"

FrameFormat FormatOf(const Settings& settings) {
    return {settings.Protocol == 1 ? Protocol::PelcoP : Protocol::PelcoD,
            settings.PelcoPAddressBase};
}

Protocols SerialLineProtocols(const Settings& settings) {
    Protocols protocols = Protocols::Only(FormatOf(settings).protocol);
    for (const auto& [camera, row] : settings.CameraRows) {
        if (row.transport == TransportKind::Serial) {
            protocols = protocols.With(row.protocol);
        }
    }
    return protocols;
}

WireFrame Encode(const CommandFrame& command, const FrameFormat& format) {
    if (format.protocol == Protocol::PelcoP) {
        return pelco_p::FromPelcoD(command, format.pelco_p_address_base);
    }
    return command;
}

std::optional<CommandFrame> CommandOf(const WireFrame& frame, int pelco_p_address_base) {
    if (frame.GetProtocol() == Protocol::PelcoP) {
        return pelco_p::ToPelcoD(frame, pelco_p_address_base);
    }
    if (frame.size() != std::tuple_size_v<CommandFrame>) {
        return std::nullopt;
    }
    CommandFrame command;
    std::copy(frame.begin(), frame.end(), command.begin());
    return command;
}

FrameCheck CheckFrame(const WireFrame& frame) {
    return CodecFor(frame.GetProtocol()).Check(frame);
}

int CameraOf(const WireFrame& frame, int pelco_p_address_base) {
    if (frame.size() < 2) {
        return -1;
    }
    return CodecFor(frame.GetProtocol()).CameraNumber(frame[1], pelco_p_address_base);
}
