/*
 * Works out what simulated VISCA cameras reply to one received frame. A serial frame goes straight
 * to RepliesTo, while an IP datagram is first unwrapped, has a sequence reset answered on the
 * spot, and only then has its command payload passed to the same function. Nothing is kept between
 * calls, so an answer depends only on the frame and the address list.
 */
#include "visca_answers.h"

#include <algorithm>

#include "codec/visca_inquiries.h"
#include "codec/visca_ip_header.h"
#include "codec/visca_messages.h"
#include "codec/visca_replies.h"

namespace {

constexpr int kSocket = 1;

QByteArray Bytes(const std::vector<std::uint8_t>& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())};
}

// The replies to one command message, for a camera at one of the addresses.
std::vector<visca::Message> RepliesTo(std::span<const std::uint8_t> message,
                                      const std::vector<int>& addresses) {
    // The low four bits are the address and the high four must be 8: 0x81 is address 1, while 0x91
    // is refused. The message must not be empty, since front() is read unchecked.
    const int address = message.front() & 0x0F;
    if ((message.front() & 0xF0) != 0x80 ||
        std::find(addresses.begin(), addresses.end(), address) == addresses.end()) {
        return {};
    }
    if (visca::InquiryOf(message)) {
        return {};  // answered with the position (position_answers.h)
    }
    if (visca::IsPowerInquiry(message)) {
        return {visca::PowerOnAnswer(address)};
    }
    // A drive that decodes but has a zero pan or tilt speed still counts as unknown and gets the
    // syntax error.
    const bool known =
        (visca::Decode(message) || visca::IsMemorySpeed(message) || visca::IsHome(message)) &&
        !visca::HasZeroPanTiltSpeed(message);
    if (!known) {
        return {visca::ErrorReply(address, kSocket, visca::ErrorCode::Syntax)};
    }
    return {visca::AckReply(address, kSocket), visca::CompletionReply(address, kSocket)};
}

}  // namespace

std::vector<QByteArray> AnswersTo(const WireFrame& heard, const std::vector<int>& addresses) {
    std::vector<QByteArray> answers;
    if (heard.GetProtocol() == Protocol::Visca) {
        for (const visca::Message& reply : RepliesTo(heard.Bytes(), addresses)) {
            answers.push_back(Bytes(reply));
        }
        return answers;
    }
    if (heard.GetProtocol() != Protocol::ViscaOverIp) {
        return answers;
    }
    const std::optional<visca::Datagram> datagram = visca::Unwrap(heard.Bytes());
    if (!datagram) {
        return answers;
    }
    // Has to precede the Command test below, because a control message carries a payload type of
    // its own and would be dropped there.
    if (visca::ControlOf(*datagram) == visca::Control::SequenceReset) {
        answers.push_back(
            Bytes(visca::ControlDatagram(visca::Control::SequenceResetAck, datagram->sequence)));
        return answers;
    }
    if (datagram->type != visca::PayloadType::Command || datagram->payload.empty()) {
        return answers;
    }
    for (const visca::Message& reply : RepliesTo(datagram->payload, addresses)) {
        // The ACK and the completion both carry the sequence number of the command, and a reply
        // that cannot be wrapped is left out.
        if (const auto wrapped =
                visca::Wrap(visca::PayloadType::Reply, datagram->sequence, reply)) {
            answers.push_back(Bytes(*wrapped));
        }
    }
    return answers;
}
