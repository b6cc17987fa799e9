#pragma once

#include <cstdint>
#include <optional>

#include <QByteArray>
#include <QString>

// The WebSocket protocol (RFC 6455) from the server's side: the handshake's accept key, the
// client's frames read as they come, and the server's frames.

// The close codes the server sends.
enum class CloseCode : std::uint16_t {
    Normal = 1000,
    GoingAway = 1001,
    ProtocolError = 1002,
    InvalidData = 1007,
    PolicyViolated = 1008,
    TooBig = 1009,
};

// Sec-WebSocket-Accept for the client's Sec-WebSocket-Key.
QByteArray WebSocketAccept(const QByteArray& key);
// Whether a Sec-WebSocket-Key is one: 16 bytes in base64.
bool IsWebSocketKey(const QByteArray& key);

// One thing a client's frames carry: a whole message (its fragments joined), a ping, a pong, or
// the client's close.
struct WebSocketEvent {
    enum class Kind { Text, Binary, Ping, Pong, Close };
    Kind kind = Kind::Text;
    QByteArray payload;
};

// Reads a client's frames. A frame that breaks the protocol (not masked, as every client frame
// must be; reserved bits or opcodes; a control frame fragmented or over 125 bytes; a
// continuation with no message) or a message over the limit fails the reader with the close
// code to send; so does a message longer than most, with TooBig, as soon as a frame's header
// tells it.
class WebSocketReader {
public:
    explicit WebSocketReader(qsizetype most) : m_most(most) {}

    void Append(const QByteArray& bytes) { m_buffer.append(bytes); }
    // The next event, when its frames are all there; nothing when more bytes are needed or the
    // reader failed (see Failure).
    std::optional<WebSocketEvent> Next();
    std::optional<CloseCode> Failure() const { return m_failure; }
    const QString& FailureReason() const { return m_failure_reason; }

private:
    // A frame's header as read: its opcode, whether it is the last of its message, its payload's
    // length and where the payload starts.
    struct Header {
        int opcode = 0;
        bool final = true;
        quint64 length = 0;
        qsizetype size = 0;
    };

    std::optional<WebSocketEvent> Fail(CloseCode code, const QString& reason);
    // The next frame's header once it is all there; nothing before, or when it breaks the
    // protocol (the reader has then failed).
    std::optional<Header> ReadHeader();
    // The payload of a whole frame, unmasked, taken off the buffer.
    QByteArray TakePayload(const Header& header);

    qsizetype m_most;
    QByteArray m_buffer;
    // The message being joined from its fragments.
    bool m_in_message = false;
    WebSocketEvent::Kind m_message_kind = WebSocketEvent::Kind::Text;
    QByteArray m_message;
    std::optional<CloseCode> m_failure;
    QString m_failure_reason;
};

// A server frame (final, never masked) of a text message, a pong, or a close with its code and
// reason.
QByteArray TextFrame(const QByteArray& text);
QByteArray PongFrame(const QByteArray& payload);
QByteArray CloseFrame(CloseCode code, const QString& reason);
// Whether a payload is valid UTF-8, as every text message must be.
bool IsUtf8(const QByteArray& text);
