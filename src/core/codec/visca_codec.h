#pragma once

#include "codec/codec.h"

// Sony's VISCA: messages 8x ... FF to the camera at address x, each at most 16 bytes, on a serial
// chain (addresses 1-7) or without the IP header in datagrams and streams.
class ViscaCodec final : public Codec {
public:
    Protocol Id() const override { return Protocol::Visca; }
    const char* Name() const override { return "VISCA"; }
    const char* Key() const override { return "visca"; }
    FrameExtent ExtentAt(std::span<const std::uint8_t> bytes) const override;
    bool SizeFits(std::size_t size) const override;
    std::size_t TypicalSize() const override;
    int WireAddress(int camera, int address_base) const override;
    int CameraNumber(int wire_address, int address_base) const override;
    std::optional<EncodedCommand> Encode(const CameraCommand& command,
                                         int wire_address) const override;
    std::optional<EncodedCommand> EncodeIn(const CameraCommand& command, int wire_address,
                                           const FrameFormat& format) const override;
    CommandRefusal RefusalOf(const CameraCommand& command, int wire_address,
                             const FrameFormat& format) const override;
    std::unique_ptr<CodecSession> MakeSession(int wire_address,
                                              const FrameFormat& format) const override;
    std::optional<DecodedFrame> Decode(const WireFrame& frame) const override;
    FrameCheck Check(const WireFrame& frame) const override;
    QString Describe(const WireFrame& frame, int address_base) const override;
    bool Answers() const override { return true; }
    std::vector<HeardReply> RepliesIn(std::span<const std::uint8_t> bytes) const override;
    std::vector<WireFrame> PositionQueries(int wire_address) const override;
    std::vector<HeardPosition> PositionsIn(std::span<const std::uint8_t> bytes) const override;
    // The chain numbers itself from 1 in its order (the address set) and empties its command
    // buffers (IF_Clear), both broadcast.
    std::vector<WireFrame> LineSetUp() const override;
};

// VISCA over IP: each VISCA message behind an 8-byte header with its type and a sequence number,
// one per datagram. The camera behind an address is always camera 1 of its own.
class ViscaOverIpCodec final : public Codec {
public:
    Protocol Id() const override { return Protocol::ViscaOverIp; }
    const char* Name() const override { return "VISCA over IP"; }
    const char* Key() const override { return "visca-ip"; }
    FrameExtent ExtentAt(std::span<const std::uint8_t> bytes) const override;
    bool SizeFits(std::size_t size) const override;
    std::size_t TypicalSize() const override;
    int WireAddress(int camera, int address_base) const override;
    int CameraNumber(int wire_address, int address_base) const override;
    // Every camera over IP is address 1 of its own, unless its row says otherwise.
    int WireAddressOf(int address_as_set, int) const override { return address_as_set; }
    std::optional<EncodedCommand> Encode(const CameraCommand& command,
                                         int wire_address) const override;
    std::optional<EncodedCommand> EncodeIn(const CameraCommand& command, int wire_address,
                                           const FrameFormat& format) const override;
    CommandRefusal RefusalOf(const CameraCommand& command, int wire_address,
                             const FrameFormat& format) const override;
    std::optional<DecodedFrame> Decode(const WireFrame& frame) const override;
    FrameCheck Check(const WireFrame& frame) const override;
    QString Describe(const WireFrame& frame, int address_base) const override;
    std::optional<WireFrame> Numbered(const WireFrame& frame,
                                      std::uint32_t sequence) const override;
    std::unique_ptr<CodecSession> MakeSession(int wire_address,
                                              const FrameFormat& format) const override;
    bool Answers() const override { return true; }
    std::vector<HeardReply> RepliesIn(std::span<const std::uint8_t> bytes) const override;
    std::vector<WireFrame> PositionQueries(int wire_address) const override;
    std::vector<HeardPosition> PositionsIn(std::span<const std::uint8_t> bytes) const override;
};
