#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include <QString>

#include "codec/camera_position.h"
#include "command/camera_command.h"
#include "protocol/frame_format.h"
#include "protocol/wire_frame.h"

// One frame of an encoded command and how long after the one before it goes out (a camera may
// need time to act on the first frame of a command before the next).
struct TimedFrame {
    WireFrame frame;
    std::chrono::milliseconds after{0};
};
using EncodedCommand = std::vector<TimedFrame>;

// A frame as a command: the wire address it is for and what it asks.
struct DecodedFrame {
    int wire_address = 0;
    CameraCommand command;
};

class CodecSession;
struct Route;

// What a camera's session needs beyond its route, for protocols that log in (ONVIF): the user
// and password, the profile the row names, and the certificate it pins ("SHA256:…").
struct CameraAccess {
    QString user;
    QString password;
    QString profile;
    QString pin;
};

// Why a protocol refuses a command for a camera; why None when it does not.
struct CommandRefusal {
    enum class Why { None, Address, Command, Value };
    Why why = Why::None;
    QString text;
};

// What a camera said back, for protocols whose cameras answer every message.
struct HeardReply {
    enum class Kind {
        Accepted,        // taken (an ACK): the next message may go
        Done,            // carried out (a completion)
        Refused,         // an error: the message was not carried out
        NumberingReset,  // the camera took the reset of the numbering
        NumberingWrong,  // the camera did not expect the number: the numbering starts again
    };
    Kind kind = Kind::Accepted;
    int wire_address = 0;
    // The number of the message answered, for protocols that number them.
    std::optional<std::uint32_t> sequence;
    // For a refusal: why, in the protocol's words ("buffer full", "not executable").
    QString reason;
};

// How one protocol carries camera commands. Every protocol the program speaks is one codec in the
// codec table (codec_table.h); the links, the router, the relay, the monitor, the tool and the
// virtual cameras ask it, never a protocol's bytes directly.
class Codec {
public:
    virtual ~Codec() = default;

    virtual Protocol Id() const = 0;
    // As the configuration lists it ("Pelco D").
    virtual const char* Name() const = 0;
    // As a camera row in the store names it ("pelco-d").
    virtual const char* Key() const = 0;
    // The frame at the front of the bytes, by this protocol's framing: its start and its length.
    virtual FrameExtent ExtentAt(std::span<const std::uint8_t> bytes) const = 0;
    // Whether this protocol has frames of the size.
    virtual bool SizeFits(std::size_t size) const = 0;
    // The size of a typical command frame, for the time one takes on a serial line.
    virtual std::size_t TypicalSize() const = 0;

    // The address a camera has on this protocol's wire, and back. address_base is the site's
    // offset, for protocols whose equipment counts its addresses from 0.
    virtual int WireAddress(int camera, int address_base) const = 0;
    virtual int CameraNumber(int wire_address, int address_base) const = 0;
    // The wire address of a camera whose own address, as set on the camera, is given: by
    // default what a camera with that number would have, so that the number on a dome's
    // switches is the number the operator types.
    virtual int WireAddressOf(int address_as_set, int address_base) const {
        return WireAddress(address_as_set, address_base);
    }

    // The frames that carry the command to the camera at the wire address, in order; nothing when
    // the protocol has no such command (it is then not sent as anything else).
    virtual std::optional<EncodedCommand> Encode(const CameraCommand& command,
                                                 int wire_address) const = 0;
    // The same for a camera of the format, whose options (VISCA's preset numbering and top tilt
    // step) the protocol may follow.
    virtual std::optional<EncodedCommand> EncodeIn(const CameraCommand& command, int wire_address,
                                                   const FrameFormat& /*format*/) const {
        return Encode(command, wire_address);
    }
    // Why EncodeIn refuses the command, if it does: the protocol cannot carry the address, has
    // no such command, or cannot carry this one's number; in words for the operator ("VISCA has
    // no AUX on", "VISCA addresses cameras 1 to 7, not 8").
    virtual CommandRefusal RefusalOf(const CameraCommand& command, int wire_address,
                                     const FrameFormat& format) const;
    // The command a frame of this protocol carries; nothing for bytes that are not its frame or a
    // frame whose command has no neutral form (a camera power switch, say).
    virtual std::optional<DecodedFrame> Decode(const WireFrame& frame) const = 0;
    // Whether the frame's check byte holds, and by which rule.
    virtual FrameCheck Check(const WireFrame& frame) const = 0;
    // Whether the frame is whole and sound: its end byte where it has one, and its check.
    virtual bool Holds(const WireFrame& frame) const {
        return Check(frame).verdict != FrameCheck::Verdict::Wrong;
    }
    // The frame in plain words, for the monitor, the wire log and the tool.
    virtual QString Describe(const WireFrame& frame, int address_base) const = 0;

    // For protocols that number their frames: the frame with the number the link gives it as it
    // goes out. Nothing for the others, whose frames go as they are.
    virtual std::optional<WireFrame> Numbered(const WireFrame&, std::uint32_t) const {
        return std::nullopt;
    }

    // The conversation with one camera at the wire address in the format (codec_session.h).
    virtual std::unique_ptr<CodecSession> MakeSession(int wire_address,
                                                      const FrameFormat& format) const;
    // The same for a camera on its route with what its row and the credentials give; by default
    // the session above, which needs neither.
    virtual std::unique_ptr<CodecSession> MakeSessionFor(const Route& route,
                                                         const CameraAccess& access) const;

    // Whether the protocol's sessions take commands whole and make their requests themselves
    // (CodecSession::Carry), rather than the codec encoding frames for the exchanges to carry.
    virtual bool CarriesCommands() const { return false; }
    // For such a protocol: why it has no form for the command at all ("ONVIF has no menu
    // command"); nothing when its cameras may have it.
    virtual std::optional<QString> Lacks(const CameraCommand&) const { return std::nullopt; }

    // Whether the protocol's cameras answer every message, so that the next waits for the
    // answer to the one before.
    virtual bool Answers() const { return false; }
    // The answers in bytes a camera sent back, in order; none for bytes that are no answer.
    virtual std::vector<HeardReply> RepliesIn(std::span<const std::uint8_t>) const { return {}; }

    // What goes on a serial line before the first message to this protocol's cameras on it;
    // nothing when nothing does.
    virtual std::vector<WireFrame> LineSetUp() const { return {}; }

    // The frames that ask the camera at the wire address where it points, one per answer it
    // gives; none for protocols whose cameras cannot tell.
    virtual std::vector<WireFrame> PositionQueries(int) const { return {}; }
    // What the answers to those queries in bytes a camera sent back tell, in order.
    virtual std::vector<HeardPosition> PositionsIn(std::span<const std::uint8_t>) const {
        return {};
    }
};
