#pragma once

#include "codec/codec.h"

// ONVIF Profile S PTZ: SOAP over HTTP(S), one camera per device address. It has no frames: each
// camera's session (onvif_codec_session.h) takes the station's commands whole and makes the
// requests itself, so nothing here encodes or decodes bytes. The keypad's commands ONVIF has no
// form for (the menu, patterns, limits, the reset, iris) are refused with the reason.
class OnvifCodec final : public Codec {
public:
    Protocol Id() const override { return Protocol::Onvif; }
    const char* Name() const override { return "ONVIF"; }
    const char* Key() const override { return "onvif"; }
    FrameExtent ExtentAt(std::span<const std::uint8_t>) const override { return {}; }
    bool SizeFits(std::size_t) const override { return false; }
    std::size_t TypicalSize() const override { return 0; }
    // A device address is one camera: its wire address is always 1.
    int WireAddress(int, int) const override { return 1; }
    int CameraNumber(int wire_address, int) const override { return wire_address; }
    int WireAddressOf(int, int) const override { return 1; }
    std::optional<EncodedCommand> Encode(const CameraCommand&, int) const override {
        return std::nullopt;
    }
    std::optional<DecodedFrame> Decode(const WireFrame&) const override { return std::nullopt; }
    FrameCheck Check(const WireFrame&) const override { return {FrameCheck::Verdict::Wrong, 0}; }
    QString Describe(const WireFrame&, int) const override { return {}; }
    std::unique_ptr<CodecSession> MakeSessionFor(const Route& route,
                                                 const CameraAccess& access) const override;
    bool Answers() const override { return true; }
    bool CarriesCommands() const override { return true; }
    std::optional<QString> Lacks(const CameraCommand& command) const override;
    CommandRefusal RefusalOf(const CameraCommand& command, int wire_address,
                             const FrameFormat& format) const override;
    // One query, GetStatus, which the session makes: the frame stands for it and holds nothing.
    std::vector<WireFrame> PositionQueries(int) const override { return {WireFrame{}}; }
};
