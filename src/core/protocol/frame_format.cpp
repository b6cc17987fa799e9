#include "protocol/frame_format.h"

#include "protocol/pelco_p.h"

FrameFormat FormatOf(const Settings& settings) {
    return {settings.Protocol == 1 ? Protocol::PelcoP : Protocol::PelcoD,
            settings.PelcoPAddressBase};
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
    using Verdict = FrameCheck::Verdict;
    if (frame.size() != ShapeOf(frame.GetProtocol()).size) {
        return {Verdict::Wrong, 0};
    }
    if (frame.GetProtocol() == Protocol::PelcoP) {
        const std::uint8_t expected = pelco_p::CheckByte(frame);
        if (frame[7] == expected) {
            return {Verdict::Right, expected};
        }
        return {
            frame[7] == pelco_p::OlderCheckByte(frame) ? Verdict::OlderPelcoPRule : Verdict::Wrong,
            expected};
    }
    CommandFrame command;
    std::copy_n(frame.begin(), command.size(), command.begin());
    const std::uint8_t expected = FrameChecksum(command);
    return {frame[6] == expected ? Verdict::Right : Verdict::Wrong, expected};
}

int CameraOf(const WireFrame& frame, int pelco_p_address_base) {
    if (frame.size() < 2) {
        return -1;
    }
    return frame.GetProtocol() == Protocol::PelcoP
               ? pelco_p::CameraNumber(frame[1], pelco_p_address_base)
               : frame[1];
}
