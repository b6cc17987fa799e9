#pragma once

#include <utility>
#include <vector>

#include <QByteArray>
#include <QString>

// One HTTP/1.x request a client sent, as read off its connection.
struct IncomingRequest {
    QByteArray method;  // "GET", as sent
    QByteArray path;    // "/api/v1/state", before any "?"
    QByteArray query;   // "token=...", after the "?"; empty without one
    // In the order sent, names in lower case.
    std::vector<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    bool http10 = false;
    // The client asks to keep the connection for the next request.
    bool keep_alive = true;

    // The value of the first header of that name (lower case), empty when there is none.
    QByteArray Header(const QByteArray& name) const;
    bool HasHeader(const QByteArray& name) const;
};

// Reads HTTP/1.0 and 1.1 requests from the bytes a connection delivers, as they come, and
// refuses one as soon as it is too large or malformed: the request line and headers are bounded
// by kMaxRequestHead and the body by kMaxRequestBody, whatever it declares or streams, so that
// nothing a client sends makes the reader hold more than those. Bodies come with Content-Length
// or chunked; requests may follow one another on the connection.
class HttpRequestReader {
public:
    enum class State { NeedMore, Ready, Failed };

    // More bytes from the connection.
    void Append(const QByteArray& bytes) { m_buffer.append(bytes); }
    // Reads as far as the bytes go: Ready when a whole request is there (Take it), Failed when
    // the request cannot be read (the connection must then be closed after the refusal).
    State Next();
    // The request read; the reader goes on with the bytes after it.
    IncomingRequest Take();
    // Why the request failed: the status to answer (400, 413, 431, 501, 505) and a sentence.
    int FailureStatus() const { return m_failure_status; }
    const QString& FailureReason() const { return m_failure_reason; }
    // The bytes after the request taken last (the first frames of a WebSocket it opened).
    QByteArray TakeRest() { return std::exchange(m_buffer, QByteArray()); }
    // Whether some byte of a request not yet whole has come (a deadline runs from it).
    bool Started() const { return m_head_done || !m_buffer.isEmpty(); }

private:
    enum class Body { None, Length, Chunked };

    State Fail(int status, const QString& reason);
    State ReadHead();
    State ReadBody();
    State ReadChunks();
    // Parses the request line and the header lines of the head.
    State ParseHead(const QByteArray& head);

    QByteArray m_buffer;
    bool m_head_done = false;
    bool m_ready = false;
    IncomingRequest m_request;
    Body m_body = Body::None;
    qsizetype m_length = 0;
    // Chunked: bytes still to come of the chunk being read, and whether the last one was read
    // (the trailers follow).
    qsizetype m_chunk_left = 0;
    bool m_in_chunk = false;
    bool m_trailers = false;
    int m_failure_status = 0;
    QString m_failure_reason;
};
