/*
 * Puts VISCA messages and VISCA-over-IP datagrams into words. DescribeMessage first makes sure the
 * bytes are exactly one message, then tries broadcast, controller message and camera reply in
 * turn; DescribeDatagram unwraps the header and passes the payload on to it or to DescribeControl.
 * The command helpers each peel off one leading byte and hand the rest down. They return an empty
 * string for anything they do not recognise, which DescribeCommandBody turns into the raw bytes,
 * so a helper must never return empty text for a command it knows.
 */
#include "codec/visca_description.h"

#include <QStringList>

#include "codec/visca_framing.h"
#include "codec/visca_ip_header.h"
#include "codec/visca_layout.h"
#include "codec/visca_replies.h"
#include "wire/frame_description.h"

namespace visca {

namespace {

using namespace layout;

// The prefix is added after the upper-casing so that its x stays small: 12 becomes 0x0C. The digit
// count is a minimum, and a larger value is not cut.
QString Hex(unsigned value, int digits = 2) {
    return QStringLiteral("0x") +
           QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0')).toUpper();
}

QString Unknown(const char* what, std::span<const std::uint8_t> bytes) {
    return QStringLiteral("unknown %1 %2").arg(QLatin1String(what), FrameToHex(bytes));
}

QString DescribePanTiltDrive(std::span<const std::uint8_t> arguments) {
    // VV WW PP TT
    if (arguments.size() != 4) {
        return {};
    }
    // The first word stands alone until an axis moves, which is what the stop test at the end
    // relies on.
    QStringList words{QStringLiteral("pan-tilt")};
    const std::uint8_t pan = arguments[2];
    const std::uint8_t tilt = arguments[3];
    if (pan == kPanLeft || pan == kPanRight) {
        // A speed is given only for an axis that moves. Pan left at 05 with the tilt still reads
        // "pan-tilt left 0x05", whatever the tilt speed byte holds.
        words << QLatin1String(pan == kPanLeft ? "left" : "right") << Hex(arguments[0]);
    } else if (pan != kStill) {
        return {};
    }
    if (tilt == kTiltUp || tilt == kTiltDown) {
        words << QLatin1String(tilt == kTiltUp ? "up" : "down") << Hex(arguments[1]);
    } else if (tilt != kStill) {
        return {};
    }
    // Still only the first word, so neither axis moves: this drive is a stop.
    if (words.size() == 1) {
        words << QStringLiteral("stop");
    }
    return words.join(QLatin1Char(' '));
}

// The body starts at the byte after the category and has at least one byte, since
// DescribeCommandBody asks for two before it cuts one off. Reading body[0] depends on that.
QString DescribePanTilter(std::span<const std::uint8_t> body) {
    const std::span<const std::uint8_t> arguments = body.subspan(1);
    switch (body[0]) {
        case kPanTiltDrive:
            return DescribePanTiltDrive(arguments);
        case kPanTiltHome:
            // Home and reset take no arguments; with extra bytes behind them the command counts as
            // unknown and is shown raw.
            return arguments.empty() ? QStringLiteral("pan-tilt home") : QString();
        case kPanTiltReset:
            return arguments.empty() ? QStringLiteral("pan-tilt reset") : QString();
        case kMenu:
            if (arguments.size() != 1) {
                return {};
            }
            switch (arguments[0]) {
                case kMenuOn:
                    return QStringLiteral("menu on");
                case kMenuOff:
                    return QStringLiteral("menu off");
                case kMenuOnOff:
                    return QStringLiteral("menu on/off");
                default:
                    return {};
            }
        default:
            return {};
    }
}

// The fixed codes for stop and standard speed are compared as whole bytes first. What is left is
// read as two halves, the high one for the direction and the low one for the speed step, so a
// variable tele code with 5 in its low half reads "zoom tele 5". Zoom and focus share this and
// differ only in their words.
QString DescribeLens(const char* lens, const char* forward, const char* back, std::uint8_t drive) {
    const QString name = QLatin1String(lens);
    switch (drive) {
        case kLensStop:
            return name + QStringLiteral(" stop");
        case kStandardTeleOrFar:
            return QStringLiteral("%1 %2").arg(name, QLatin1String(forward));
        case kStandardWideOrNear:
            return QStringLiteral("%1 %2").arg(name, QLatin1String(back));
        default:
            break;
    }
    const unsigned step = drive & 0x0F;
    if ((drive & 0xF0) == kVariableTeleOrFar) {
        return QStringLiteral("%1 %2 %3").arg(name, QLatin1String(forward)).arg(step);
    }
    if ((drive & 0xF0) == kVariableWideOrNear) {
        return QStringLiteral("%1 %2 %3").arg(name, QLatin1String(back)).arg(step);
    }
    return {};
}

QString DescribeMemory(std::uint8_t action, std::uint8_t memory) {
    const char* words = action == kMemoryReset    ? "memory reset"
                        : action == kMemorySet    ? "memory set"
                        : action == kMemoryRecall ? "memory recall"
                                                  : nullptr;
    // An action that is none of the three gives empty text, and the caller falls back to raw
    // bytes.
    if (words == nullptr) {
        return {};
    }
    return QStringLiteral("%1 %2").arg(QLatin1String(words)).arg(unsigned{memory});
}

// The length is settled before any byte is read: two bytes for zoom, focus and iris, three for a
// memory command with its action and number. A known first byte with the wrong length is treated
// as unknown.
QString DescribeCamera(std::span<const std::uint8_t> body) {
    if (body.size() == 2) {
        switch (body[0]) {
            case kZoom:
                return DescribeLens("zoom", "tele", "wide", body[1]);
            case kFocus:
                return DescribeLens("focus", "far", "near", body[1]);
            case kIris:
                return body[1] == kIrisUp      ? QStringLiteral("iris open")
                       : body[1] == kIrisDown  ? QStringLiteral("iris close")
                       : body[1] == kIrisReset ? QStringLiteral("iris reset")
                                               : QString();
            default:
                return {};
        }
    }
    if (body.size() == 3 && body[0] == kMemory) {
        return DescribeMemory(body[1], body[2]);
    }
    return {};
}

// The one place where the helpers' empty text is caught. The whole body is then shown, category
// byte included, so that nothing of an unknown command is lost. The size tests also guard the
// indexing here and in the helpers.
QString DescribeCommandBody(std::span<const std::uint8_t> body) {
    QString words;
    if (body.size() >= 2 && body[0] == kPanTilter) {
        words = DescribePanTilter(body.subspan(1));
    } else if (body.size() >= 2 && body[0] == kCamera) {
        words = DescribeCamera(body.subspan(1));
    } else if (body.size() == 2 && body[0] == kInterface && body[1] == kInterfaceClear) {
        words = QStringLiteral("IF_Clear");
    }
    return words.isEmpty() ? Unknown("command", body) : words;
}

QString DescribeInquiryBody(std::span<const std::uint8_t> body) {
    if (body.size() == 2 && body[0] == kPanTilter && body[1] == kPanTiltPosition) {
        return QStringLiteral("pan-tilt position inquiry");
    }
    if (body.size() == 2 && body[0] == kCamera && body[1] == kZoomPosition) {
        return QStringLiteral("zoom position inquiry");
    }
    return Unknown("inquiry", body);
}

// An answer's data: each 0p 0q 0r 0s as 0xpqrs, other data as its bytes.
QString DescribeAnswer(const std::vector<std::uint8_t>& data) {
    constexpr std::size_t kNibbles = 4;
    const bool nibbles =
        std::all_of(data.begin(), data.end(), [](std::uint8_t b) { return b <= 0x0F; });
    // Data that does not split into groups of four is shown as bytes. That includes a pan-tilt
    // answer with a five-nibble pan, whose nine bytes leave one over.
    if (!nibbles || data.size() % kNibbles != 0) {
        return QStringLiteral("answer ") + FrameToHex(data);
    }
    QStringList values;
    for (std::size_t at = 0; at < data.size(); at += kNibbles) {
        unsigned value = 0;
        for (std::size_t i = 0; i < kNibbles; ++i) {
            // Each byte adds one hex digit, highest first: 01 02 03 04 gives 0x1234.
            value = (value << 4) | data[at + i];
        }
        values << Hex(value, 4);
    }
    return QStringLiteral("answer ") + values.join(QLatin1Char(' '));
}

QString DescribeReply(const Reply& reply) {
    const QString prefix = QStringLiteral("camera %1: ").arg(reply.address);
    switch (reply.kind) {
        case ReplyKind::Ack:
            return prefix + QStringLiteral("ACK socket %1").arg(reply.socket);
        case ReplyKind::Completion:
            // A completion with data is the answer to an inquiry, so its data is shown in place of
            // the socket.
            if (!reply.payload.empty()) {
                return prefix + DescribeAnswer(reply.payload);
            }
            return prefix + QStringLiteral("completion socket %1").arg(reply.socket);
        case ReplyKind::Error:
            break;
    }
    // Only errors get this far. A code without a name is shown in hex, so the text always says
    // which error came.
    const char* name = ErrorName(reply.error);
    return prefix + QStringLiteral("error socket %1: %2")
                        .arg(reply.socket)
                        .arg(name != nullptr ? QLatin1String(name)
                                             : QStringLiteral("code ") +
                                                   Hex(static_cast<unsigned>(reply.error)));
}

// Cuts off the address byte and the terminator. The size minus 2 would wrap round for a shorter
// input, so the message must have been checked first, as DescribeMessage does.
QString DescribeBroadcast(std::span<const std::uint8_t> message) {
    const std::span<const std::uint8_t> body = message.subspan(1, message.size() - 2);
    if (body.size() == 2 && body[0] == kAddressSet) {
        return QStringLiteral("broadcast: address set %1").arg(unsigned{body[1]});
    }
    // The clear has a command byte in front, which the address set above does not, hence three
    // bytes against two.
    if (body.size() == 3 && body[0] == kCommand && body[1] == kInterface &&
        body[2] == kInterfaceClear) {
        return QStringLiteral("broadcast: IF_Clear");
    }
    return QStringLiteral("broadcast: ") + Unknown("command", body);
}

const char* PayloadTypeName(PayloadType type) {
    switch (type) {
        case PayloadType::Command:
            return "command";
        case PayloadType::Inquiry:
            return "inquiry";
        case PayloadType::Reply:
            return "reply";
        case PayloadType::DeviceSetting:
            return "device setting";
        case PayloadType::Control:
            return "control";
        case PayloadType::ControlReply:
            break;
    }
    // Reached for ControlReply, and also for a value outside the enumeration, so the result is
    // never null.
    return "control reply";
}

QString DescribeControl(const Datagram& datagram) {
    const std::optional<Control> control = ControlOf(datagram);
    if (!control) {
        return Unknown("control", datagram.payload);
    }
    switch (*control) {
        case Control::SequenceReset:
            return QStringLiteral("sequence reset");
        case Control::SequenceResetAck:
            return QStringLiteral("sequence reset ACK");
        case Control::SequenceNumberError:
            return QStringLiteral("error: sequence number");
        case Control::MessageTypeError:
            break;
    }
    return QStringLiteral("error: message type");
}

}  // namespace

QString DescribeMessage(std::span<const std::uint8_t> message) {
    const MessageSearch search = MessageAt(message);
    // The sizes must match as well: a good message with further bytes behind it is not described
    // as if it stood alone.
    if (search.found != MessageSearch::Found::Message || search.size != message.size()) {
        return QStringLiteral("not a VISCA message");
    }
    // Broadcasts are taken out first because they are worded without a camera number.
    if (message[0] == kBroadcast) {
        return DescribeBroadcast(message);
    }
    if (const std::optional<ControllerMessage> parts = ControllerMessageOf(message)) {
        // Any kind other than kCommand is worded as an inquiry; a body that fits neither wording
        // still appears as raw bytes.
        return QStringLiteral("camera %1: %2")
            .arg(parts->address)
            .arg(parts->kind == kCommand ? DescribeCommandBody(parts->body)
                                         : DescribeInquiryBody(parts->body));
    }
    if (const std::optional<Reply> reply = ParseReply(message)) {
        return DescribeReply(*reply);
    }
    return Unknown("message", message);
}

QString DescribeDatagram(std::span<const std::uint8_t> datagram) {
    const std::optional<Datagram> unwrapped = Unwrap(datagram);
    if (!unwrapped) {
        return QStringLiteral("not a VISCA-over-IP datagram");
    }
    // Control payloads are not VISCA messages, and DescribeMessage would call them so; they have
    // their own wording.
    const bool control =
        unwrapped->type == PayloadType::Control || unwrapped->type == PayloadType::ControlReply;
    return QStringLiteral("%1 #%2: %3")
        .arg(QLatin1String(PayloadTypeName(unwrapped->type)))
        .arg(unwrapped->sequence)
        .arg(control ? DescribeControl(*unwrapped) : DescribeMessage(unwrapped->payload));
}

}  // namespace visca
