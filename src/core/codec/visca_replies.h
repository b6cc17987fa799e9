#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "codec/visca_messages.h"

// What a VISCA camera sends back: z0 with z its address + 8 (0x90 from camera 1), then an ACK
// (4y) when it takes a command into socket y, a completion (5y) when it has carried it out or with
// an inquiry's answer (socket 0), or an error (6y and its code).
namespace visca {

enum class ReplyKind { Ack, Completion, Error };

enum class ErrorCode : std::uint8_t {
    MessageLength = 0x01,
    Syntax = 0x02,
    BufferFull = 0x03,
    Cancelled = 0x04,
    NoSocket = 0x05,
    NotExecutable = 0x41,
};

struct Reply {
    int address = 0;  // the camera it comes from, 1..7
    ReplyKind kind = ReplyKind::Ack;
    int socket = 0;
    ErrorCode error{};  // for an error only; other codes are kept as they came
    // A completion's answer to an inquiry, the bytes between 5y and the terminator.
    std::vector<std::uint8_t> payload;

    bool operator==(const Reply&) const = default;
};

// The reply in a message, or nothing for bytes that are not one: another header, an ACK or an
// error of the wrong length.
std::optional<Reply> ParseReply(std::span<const std::uint8_t> message);

Message AckReply(int address, int socket);
Message CompletionReply(int address, int socket, std::span<const std::uint8_t> payload = {});
Message ErrorReply(int address, int socket, ErrorCode error);

// "syntax error", "not executable" ...; nothing (nullptr) for a code Sony's lists do not name.
const char* ErrorName(ErrorCode error);

}  // namespace visca
