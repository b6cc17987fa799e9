#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "codec/codec.h"
#include "protocol/frame_format.h"

// A frame as it goes out to the camera, with the number it carries where its protocol numbers
// messages.
struct SealedFrame {
    WireFrame frame;
    std::optional<std::uint32_t> sequence;
};

// One camera's conversation in its protocol, made by the codec for the camera's wire address and
// format: the protocol's state between messages lives here (VISCA over IP's numbering), never in
// a link or a table. Every message goes out sealed by the session at the moment it leaves, so that
// a message sent again carries a fresh number, never a replay.
class CodecSession {
public:
    CodecSession(const Codec& codec, int wire_address, const FrameFormat& format)
        : m_codec(codec), m_wire_address(wire_address), m_format(format) {}
    virtual ~CodecSession() = default;
    CodecSession(const CodecSession&) = delete;
    CodecSession& operator=(const CodecSession&) = delete;

    const Codec& GetCodec() const { return m_codec; }
    int WireAddress() const { return m_wire_address; }
    const FrameFormat& Format() const { return m_format; }

    // The command's frames for this camera, not sealed yet; nothing when the protocol lacks it.
    // The session may follow what it sent before (a menu it opened is closed next).
    virtual std::optional<EncodedCommand> Encode(const CameraCommand& command) {
        return m_codec.EncodeIn(command, m_wire_address, m_format);
    }
    // What must go to the camera before the next message (the numbering's reset), once; nothing
    // when nothing must.
    virtual std::optional<WireFrame> TakeOpening() { return std::nullopt; }
    // The frame as it leaves now.
    virtual SealedFrame Seal(const WireFrame& frame) { return {frame, std::nullopt}; }
    // The camera did not expect the number of the message it names: the numbering starts again
    // (its reset goes before the next message). A camera that refuses the very first number after
    // a reset counts from the other end: the session learns which.
    virtual void NumberingRefused(std::optional<std::uint32_t> /*sequence*/) {}
    // What the camera said in bytes it sent back.
    std::vector<HeardReply> RepliesIn(std::span<const std::uint8_t> bytes) const {
        return m_codec.RepliesIn(bytes);
    }

private:
    const Codec& m_codec;
    int m_wire_address;
    FrameFormat m_format;
};
