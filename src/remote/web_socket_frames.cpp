#include "web_socket_frames.h"

#include <algorithm>
#include <utility>

#include <QCryptographicHash>

namespace {

// RFC 6455, 1.3: appended to the client's key before hashing.
constexpr const char* kHandshakeGuid = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";

constexpr std::uint8_t kFinal = 0x80;
constexpr std::uint8_t kReservedBits = 0x70;
constexpr std::uint8_t kMasked = 0x80;
constexpr int kOpContinuation = 0x0;
constexpr int kOpText = 0x1;
constexpr int kOpBinary = 0x2;
constexpr int kOpClose = 0x8;
constexpr int kOpPing = 0x9;
constexpr int kOpPong = 0xA;
constexpr qsizetype kLongestControlPayload = 125;

QByteArray Frame(int opcode, const QByteArray& payload) {
    QByteArray frame;
    frame.reserve(payload.size() + 10);
    frame.append(static_cast<char>(kFinal | opcode));
    const qsizetype size = payload.size();
    if (size < 126) {
        frame.append(static_cast<char>(size));
    } else if (size <= 0xFFFF) {
        frame.append(static_cast<char>(126));
        frame.append(static_cast<char>((size >> 8) & 0xFF));
        frame.append(static_cast<char>(size & 0xFF));
    } else {
        frame.append(static_cast<char>(127));
        for (int shift = 56; shift >= 0; shift -= 8) {
            frame.append(static_cast<char>((static_cast<quint64>(size) >> shift) & 0xFF));
        }
    }
    frame.append(payload);
    return frame;
}

}  // namespace

QByteArray WebSocketAccept(const QByteArray& key) {
    return QCryptographicHash::hash(key + kHandshakeGuid, QCryptographicHash::Sha1).toBase64();
}

bool IsWebSocketKey(const QByteArray& key) {
    const auto decoded =
        QByteArray::fromBase64Encoding(key, QByteArray::AbortOnBase64DecodingErrors);
    return decoded && decoded.decoded.size() == 16;
}

std::optional<WebSocketEvent> WebSocketReader::Fail(CloseCode code, const QString& reason) {
    m_failure = code;
    m_failure_reason = reason;
    m_buffer.clear();
    m_message.clear();
    return std::nullopt;
}

std::optional<WebSocketReader::Header> WebSocketReader::ReadHeader() {
    if (m_buffer.size() < 2) {
        return std::nullopt;
    }
    const auto first = static_cast<std::uint8_t>(m_buffer[0]);
    const auto second = static_cast<std::uint8_t>(m_buffer[1]);
    Header header{first & 0x0F, (first & kFinal) != 0, second & 0x7Fu, 2};
    if ((first & kReservedBits) != 0) {
        Fail(CloseCode::ProtocolError, QStringLiteral("reserved bits set"));
        return std::nullopt;
    }
    if ((second & kMasked) == 0) {
        Fail(CloseCode::ProtocolError, QStringLiteral("a client frame not masked"));
        return std::nullopt;
    }
    const int opcode = header.opcode;
    if (opcode != kOpContinuation && opcode != kOpText && opcode != kOpBinary &&
        opcode != kOpClose && opcode != kOpPing && opcode != kOpPong) {
        Fail(CloseCode::ProtocolError, QStringLiteral("an unknown opcode"));
        return std::nullopt;
    }
    if (header.length == 126 || header.length == 127) {
        const int bytes = header.length == 126 ? 2 : 8;
        if (m_buffer.size() < 2 + bytes) {
            return std::nullopt;
        }
        header.length = 0;
        for (int i = 0; i < bytes; ++i) {
            header.length = (header.length << 8) | static_cast<std::uint8_t>(m_buffer[2 + i]);
        }
        header.size += bytes;
    }
    const bool control = opcode >= 0x8;
    if (control && (!header.final || header.length > kLongestControlPayload)) {
        Fail(CloseCode::ProtocolError,
             QStringLiteral("a control frame fragmented or over 125 bytes"));
        return std::nullopt;
    }
    if (!control) {
        if (opcode == kOpContinuation && !m_in_message) {
            Fail(CloseCode::ProtocolError, QStringLiteral("a continuation of nothing"));
            return std::nullopt;
        }
        if (opcode != kOpContinuation && m_in_message) {
            Fail(CloseCode::ProtocolError, QStringLiteral("a new message inside a fragmented one"));
            return std::nullopt;
        }
        const qsizetype so_far = opcode == kOpContinuation ? m_message.size() : 0;
        if (header.length > static_cast<quint64>(m_most - so_far)) {
            Fail(CloseCode::TooBig, QStringLiteral("a message over %1 bytes").arg(m_most));
            return std::nullopt;
        }
    }
    header.size += 4;  // the mask
    if (m_buffer.size() < header.size) {
        return std::nullopt;
    }
    return header;
}

QByteArray WebSocketReader::TakePayload(const Header& header) {
    const auto size = static_cast<qsizetype>(header.length);
    const char* mask = m_buffer.constData() + header.size - 4;
    QByteArray payload = m_buffer.mid(header.size, size);
    char* data = payload.data();
    for (qsizetype i = 0; i < size; ++i) {
        data[i] = static_cast<char>(data[i] ^ mask[i % 4]);
    }
    m_buffer.remove(0, header.size + size);
    return payload;
}

std::optional<WebSocketEvent> WebSocketReader::Next() {
    while (!m_failure) {
        const std::optional<Header> header = ReadHeader();
        if (!header || static_cast<quint64>(m_buffer.size() - header->size) < header->length) {
            return std::nullopt;
        }
        QByteArray payload = TakePayload(*header);
        const int opcode = header->opcode;
        if (opcode >= 0x8) {
            const WebSocketEvent::Kind kind = opcode == kOpPing   ? WebSocketEvent::Kind::Ping
                                              : opcode == kOpPong ? WebSocketEvent::Kind::Pong
                                                                  : WebSocketEvent::Kind::Close;
            return WebSocketEvent{kind, std::move(payload)};
        }
        if (opcode != kOpContinuation) {
            m_message_kind =
                opcode == kOpText ? WebSocketEvent::Kind::Text : WebSocketEvent::Kind::Binary;
            if (header->final) {
                // A message of one frame, the usual case, is not copied again.
                return WebSocketEvent{m_message_kind, std::move(payload)};
            }
            m_in_message = true;
            m_message.clear();
        }
        m_message.append(payload);
        if (header->final) {
            m_in_message = false;
            return WebSocketEvent{m_message_kind, std::exchange(m_message, QByteArray())};
        }
    }
    return std::nullopt;
}

QByteArray TextFrame(const QByteArray& text) {
    return Frame(kOpText, text);
}

QByteArray PongFrame(const QByteArray& payload) {
    return Frame(kOpPong, payload.left(kLongestControlPayload));
}

QByteArray CloseFrame(CloseCode code, const QString& reason) {
    const auto number = static_cast<std::uint16_t>(code);
    QByteArray payload;
    payload.append(static_cast<char>(number >> 8));
    payload.append(static_cast<char>(number & 0xFF));
    payload.append(reason.toUtf8().left(kLongestControlPayload - 2));
    return Frame(kOpClose, payload);
}

bool IsUtf8(const QByteArray& text) {
    // Checked by hand: QString's decoder replaces bad sequences instead of telling.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.constData());
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size;) {
        const std::uint8_t lead = bytes[i];
        int more = 0;
        std::uint32_t point = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        }
        if ((lead & 0xE0) == 0xC0) {
            more = 1;
            point = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            more = 2;
            point = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            more = 3;
            point = lead & 0x07;
        } else {
            return false;
        }
        for (int k = 1; k <= more; ++k) {
            if (i + k >= size || (bytes[i + k] & 0xC0) != 0x80) {
                return false;
            }
            point = (point << 6) | (bytes[i + k] & 0x3F);
        }
        // Overlong forms, surrogates and points past U+10FFFF are not UTF-8.
        static constexpr std::uint32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
        if (point < kLeast[more] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) {
            return false;
        }
        i += more + 1;
    }
    return true;
}
