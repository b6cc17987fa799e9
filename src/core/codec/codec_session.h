#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "codec/codec.h"
#include "exchange/exchange_result.h"
#include "exchange/outgoing_message.h"
#include "protocol/frame_format.h"
#include "wire/wire_event.h"

// A frame as it goes out to the camera, with the number it carries where its protocol numbers
// messages.
struct SealedFrame {
    WireFrame frame;
    std::optional<std::uint32_t> sequence;
};

// What a session that makes its own requests (CodecSession::Carry) is given to make them with:
// the way to its camera (each request goes out as a message on the route's transport, and its
// answer comes back once, from the event loop), the wire tap for each exchange, and the window's
// loop for work later.
struct RequestCarrier {
    std::function<void(const HttpRequest&, std::function<void(const HttpReply&)>)> request;
    std::function<void(const WireExchange&)> report;
    std::function<void(std::chrono::milliseconds, std::function<void()>)> after;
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

    // For protocols whose codec carries commands (Codec::CarriesCommands): the session takes
    // each command whole, makes its requests through the carrier (given once, before the first
    // command) and ends it with one result, through done, never from inside the call. A session
    // that holds a drive keeps it up itself (ONVIF renews its move) until the next command. The
    // others never get a command: the codec encodes their frames.
    virtual void CarryThrough(const RequestCarrier& /*carrier*/) {}
    virtual void Carry(const CameraCommand& /*command*/,
                       const std::function<void(const ExchangeResult&)>& done) {
        done(ExchangeResult::Refused(QStringLiteral("the protocol carries frames, not commands")));
    }
    // The camera's login from now on (a password read only now), for what the session sends next.
    virtual void UseAccess(const CameraAccess& /*access*/) {}
    // Asks the camera where it points; told only when it answered.
    virtual void AskPosition(const std::function<void(const CameraPosition&)>& /*told*/) {}
    // Why this camera lacks the command, as far as the session has learnt it (an AUX the camera
    // does not list); nothing when it may have it.
    virtual std::optional<QString> Lacks(const CameraCommand& /*command*/) const {
        return std::nullopt;
    }

private:
    const Codec& m_codec;
    int m_wire_address;
    FrameFormat m_format;
};
