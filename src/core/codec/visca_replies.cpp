#include "codec/visca_replies.h"

#include <algorithm>

#include "codec/visca_layout.h"

namespace visca {

namespace {

using namespace layout;

constexpr std::uint8_t kAck = 0x40;
constexpr std::uint8_t kCompletion = 0x50;
constexpr std::uint8_t kError = 0x60;

std::uint8_t KindByte(ReplyKind kind, int socket) {
    const std::uint8_t kind_bits = kind == ReplyKind::Ack          ? kAck
                                   : kind == ReplyKind::Completion ? kCompletion
                                                                   : kError;
    return static_cast<std::uint8_t>(kind_bits | (socket & 0x0F));
}

std::optional<ReplyKind> KindOf(std::uint8_t byte) {
    switch (byte & 0xF0) {
        case kAck:
            return ReplyKind::Ack;
        case kCompletion:
            return ReplyKind::Completion;
        case kError:
            return ReplyKind::Error;
        default:
            return std::nullopt;
    }
}

// The camera a reply header comes from: z0 with z = address + 8.
std::optional<int> SourceAddressOf(std::uint8_t header) {
    const int address = (header >> 4) - kReplyAddressOffset;
    if ((header & 0x0F) != 0 || !IsCameraAddress(address)) {
        return std::nullopt;
    }
    return address;
}

}  // namespace

std::optional<Reply> ParseReply(std::span<const std::uint8_t> message) {
    if (message.size() < kShortestMessage || message.size() > kLongestMessage ||
        message.back() != kTerminator ||
        std::find(message.begin(), message.end(), kTerminator) != message.end() - 1) {
        return std::nullopt;
    }
    const std::optional<int> address = SourceAddressOf(message[0]);
    const std::optional<ReplyKind> kind = KindOf(message[1]);
    if (!address || !kind) {
        return std::nullopt;
    }
    Reply reply{*address, *kind, message[1] & 0x0F, ErrorCode{}, {}};
    switch (*kind) {
        case ReplyKind::Ack:
            if (message.size() != kShortestMessage) {
                return std::nullopt;
            }
            break;
        case ReplyKind::Error:
            if (message.size() != kShortestMessage + 1) {
                return std::nullopt;
            }
            reply.error = static_cast<ErrorCode>(message[2]);
            break;
        case ReplyKind::Completion:
            reply.payload.assign(message.begin() + 2, message.end() - 1);
            break;
    }
    return reply;
}

Message AckReply(int address, int socket) {
    return {ReplyHeader(address), KindByte(ReplyKind::Ack, socket), kTerminator};
}

// Byte by byte, as CommandMessage in visca_messages.cpp (GCC 12's false bounds warning).
Message CompletionReply(int address, int socket, std::span<const std::uint8_t> payload) {
    Message message;
    message.reserve(payload.size() + 3);
    message.push_back(ReplyHeader(address));
    message.push_back(KindByte(ReplyKind::Completion, socket));
    for (const std::uint8_t byte : payload) {
        message.push_back(byte);
    }
    message.push_back(kTerminator);
    return message;
}

Message ErrorReply(int address, int socket, ErrorCode error) {
    return {ReplyHeader(address), KindByte(ReplyKind::Error, socket),
            static_cast<std::uint8_t>(error), kTerminator};
}

const char* ErrorName(ErrorCode error) {
    switch (error) {
        case ErrorCode::MessageLength:
            return "message length";
        case ErrorCode::Syntax:
            return "syntax error";
        case ErrorCode::BufferFull:
            return "buffer full";
        case ErrorCode::Cancelled:
            return "cancelled";
        case ErrorCode::NoSocket:
            return "no socket";
        case ErrorCode::NotExecutable:
            return "not executable";
    }
    return nullptr;
}

}  // namespace visca
