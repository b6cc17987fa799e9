#include "http_request_reader.h"

#include <algorithm>
#include <cstring>

#include <QList>

#include "remote_limits.h"

namespace {

// The characters of a header name (RFC 9110's token).
bool IsTokenChar(char c) {
    static constexpr const char* kSpecials = "!#$%&'*+-.^_`|~";
    const auto byte = static_cast<unsigned char>(c);
    return (byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'z') ||
           (byte >= 'A' && byte <= 'Z') || (c != '\0' && std::strchr(kSpecials, c) != nullptr);
}

bool IsToken(const QByteArray& text) {
    if (text.isEmpty()) {
        return false;
    }
    for (const char c : text) {
        if (!IsTokenChar(c)) {
            return false;
        }
    }
    return true;
}

// A line without its end (CRLF, or a bare LF as many clients and parsers allow).
QByteArray WithoutLineEnd(QByteArray line) {
    if (line.endsWith('\r')) {
        line.chop(1);
    }
    return line;
}

// The end of the head: the index just past the empty line that ends it; -1 before it came.
qsizetype HeadEnd(const QByteArray& buffer) {
    for (qsizetype at = buffer.indexOf('\n'); at >= 0; at = buffer.indexOf('\n', at + 1)) {
        if (at + 1 < buffer.size() && buffer[at + 1] == '\n') {
            return at + 2;
        }
        if (at + 2 < buffer.size() && buffer[at + 1] == '\r' && buffer[at + 2] == '\n') {
            return at + 3;
        }
    }
    return -1;
}

// A number of decimal digits alone, as Content-Length must be; -1 for any other text, and for
// one over the body limit (which is all that matters of it).
qsizetype DeclaredLength(const QByteArray& text) {
    if (text.isEmpty() || text.size() > 18) {
        return text.isEmpty() ? -1 : kMaxRequestBody + 1;
    }
    qsizetype length = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return -1;
        }
        length = length * 10 + (c - '0');
    }
    return length;
}

}  // namespace

QByteArray IncomingRequest::Header(const QByteArray& name) const {
    for (const auto& [key, value] : headers) {
        if (key == name) {
            return value;
        }
    }
    return {};
}

bool IncomingRequest::HasHeader(const QByteArray& name) const {
    for (const auto& header : headers) {
        if (header.first == name) {
            return true;
        }
    }
    return false;
}

HttpRequestReader::State HttpRequestReader::Fail(int status, const QString& reason) {
    m_failure_status = status;
    m_failure_reason = reason;
    return State::Failed;
}

HttpRequestReader::State HttpRequestReader::Next() {
    if (m_failure_status != 0) {
        return State::Failed;
    }
    if (m_ready) {
        return State::Ready;
    }
    if (!m_head_done) {
        const State head = ReadHead();
        if (head != State::Ready) {
            return head;
        }
    }
    const State body = ReadBody();
    m_ready = body == State::Ready;
    return body;
}

IncomingRequest HttpRequestReader::Take() {
    IncomingRequest request = std::move(m_request);
    m_request = IncomingRequest();
    m_head_done = false;
    m_ready = false;
    m_body = Body::None;
    m_length = 0;
    m_chunk_left = 0;
    m_in_chunk = false;
    m_trailers = false;
    return request;
}

HttpRequestReader::State HttpRequestReader::ReadHead() {
    // Empty lines before a request are allowed (and left by some clients after a body).
    qsizetype start = 0;
    while (start < m_buffer.size() && (m_buffer[start] == '\r' || m_buffer[start] == '\n')) {
        ++start;
    }
    m_buffer.remove(0, start);
    const qsizetype end = HeadEnd(m_buffer);
    if (end < 0) {
        return m_buffer.size() > kMaxRequestHead
                   ? Fail(431, QStringLiteral("the request's headers are over %1 bytes")
                                   .arg(kMaxRequestHead))
                   : State::NeedMore;
    }
    if (end > kMaxRequestHead) {
        return Fail(431,
                    QStringLiteral("the request's headers are over %1 bytes").arg(kMaxRequestHead));
    }
    const QByteArray head = m_buffer.left(end);
    m_buffer.remove(0, end);
    m_head_done = true;
    return ParseHead(head);
}

HttpRequestReader::State HttpRequestReader::ParseHead(const QByteArray& head) {
    // Line by line in place: a request's head is read on the way to its camera, so nothing is
    // copied that need not be.
    qsizetype at = 0;
    const auto next_line = [&head, &at] {
        const qsizetype end = head.indexOf('\n', at);
        QByteArrayView line(head.constData() + at, (end < 0 ? head.size() : end) - at);
        at = end < 0 ? head.size() : end + 1;
        return line.endsWith('\r') ? line.chopped(1) : line;
    };
    const QByteArrayView request_line = next_line();
    const qsizetype first_space = request_line.indexOf(' ');
    const qsizetype second_space =
        first_space < 0 ? -1 : request_line.indexOf(' ', first_space + 1);
    if (second_space < 0 || request_line.indexOf(' ', second_space + 1) >= 0) {
        return Fail(400, QStringLiteral("the request line is not METHOD /PATH HTTP/1.1"));
    }
    const QByteArrayView method = request_line.first(first_space);
    const QByteArrayView target =
        request_line.sliced(first_space + 1, second_space - first_space - 1);
    const QByteArrayView version = request_line.sliced(second_space + 1);
    if (!IsToken(method.toByteArray()) || !target.startsWith('/')) {
        return Fail(400, QStringLiteral("the request line is not METHOD /PATH HTTP/1.1"));
    }
    if (version != "HTTP/1.1" && version != "HTTP/1.0") {
        return Fail(505, QStringLiteral("only HTTP/1.0 and HTTP/1.1 are spoken here"));
    }
    m_request.method = method.toByteArray();
    const qsizetype question = target.indexOf('?');
    m_request.path = (question < 0 ? target : target.first(question)).toByteArray();
    m_request.query = question < 0 ? QByteArray() : target.sliced(question + 1).toByteArray();
    m_request.http10 = version == "HTTP/1.0";
    while (at < head.size()) {
        const QByteArrayView line = next_line();
        if (line.isEmpty()) {
            break;
        }
        const qsizetype colon = line.indexOf(':');
        const QByteArray name = colon > 0 ? line.first(colon).toByteArray() : QByteArray();
        // A line folded onto the one before, or a name with a space in it, is refused: they are
        // the stuff of request smuggling.
        if (!IsToken(name)) {
            return Fail(400, QStringLiteral("a header line is not NAME: VALUE"));
        }
        m_request.headers.emplace_back(name.toLower(),
                                       line.sliced(colon + 1).trimmed().toByteArray());
    }
    const QByteArray connection = m_request.Header("connection").toLower();
    m_request.keep_alive =
        m_request.http10 ? connection.contains("keep-alive") : !connection.contains("close");

    const bool has_length = m_request.HasHeader("content-length");
    if (m_request.HasHeader("transfer-encoding")) {
        if (has_length) {
            return Fail(400, QStringLiteral("Content-Length and Transfer-Encoding together"));
        }
        if (m_request.Header("transfer-encoding").toLower() != "chunked") {
            return Fail(501, QStringLiteral("a body is taken with Content-Length or chunked"));
        }
        m_body = Body::Chunked;
        return State::Ready;
    }
    if (has_length) {
        const QByteArray declared = m_request.Header("content-length");
        for (const auto& [name, value] : m_request.headers) {
            if (name == "content-length" && value != declared) {
                return Fail(400, QStringLiteral("two different Content-Length headers"));
            }
        }
        m_length = DeclaredLength(declared);
        if (m_length < 0) {
            return Fail(400, QStringLiteral("Content-Length is not a number"));
        }
        if (m_length > kMaxRequestBody) {
            return Fail(413, QStringLiteral("the body is over %1 bytes").arg(kMaxRequestBody));
        }
        m_body = m_length > 0 ? Body::Length : Body::None;
    }
    return State::Ready;
}

HttpRequestReader::State HttpRequestReader::ReadBody() {
    switch (m_body) {
        case Body::None:
            return State::Ready;
        case Body::Length:
            if (m_buffer.size() < m_length) {
                return State::NeedMore;
            }
            m_request.body = m_buffer.left(m_length);
            m_buffer.remove(0, m_length);
            m_body = Body::None;
            return State::Ready;
        case Body::Chunked:
            return ReadChunks();
    }
    return State::Failed;
}

HttpRequestReader::State HttpRequestReader::ReadChunks() {
    // A chunk-size line, or a trailer line, longer than this is not one.
    constexpr qsizetype kLongestLine = 256;
    for (;;) {
        if (m_in_chunk) {
            // The chunk's data, then its CRLF.
            const qsizetype take = std::min(m_chunk_left, m_buffer.size());
            m_request.body.append(m_buffer.left(take));
            m_buffer.remove(0, take);
            m_chunk_left -= take;
            if (m_chunk_left > 0) {
                return State::NeedMore;
            }
            if (m_buffer.size() < 2) {
                return m_buffer == "\r" || m_buffer.isEmpty()
                           ? State::NeedMore
                           : Fail(400, QStringLiteral("a chunk does not end "
                                                      "with CRLF"));
            }
            if (!m_buffer.startsWith("\r\n")) {
                return Fail(400, QStringLiteral("a chunk does not end with CRLF"));
            }
            m_buffer.remove(0, 2);
            m_in_chunk = false;
            continue;
        }
        const qsizetype end = m_buffer.indexOf('\n');
        if (end < 0) {
            return m_buffer.size() > kLongestLine
                       ? Fail(400, QStringLiteral("a chunk size line is too long"))
                       : State::NeedMore;
        }
        if (end > kLongestLine) {
            return Fail(400, QStringLiteral("a chunk size line is too long"));
        }
        const QByteArray line = WithoutLineEnd(m_buffer.left(end));
        m_buffer.remove(0, end + 1);
        if (m_trailers) {
            if (line.isEmpty()) {
                m_body = Body::None;
                return State::Ready;
            }
            continue;
        }
        const QByteArray size_text = line.split(';').front().trimmed();
        bool ok = false;
        const qlonglong size = size_text.size() <= 8 ? size_text.toLongLong(&ok, 16) : -1;
        if (!ok || size < 0) {
            return Fail(400, QStringLiteral("a chunk size is not a hex number"));
        }
        if (m_request.body.size() + size > kMaxRequestBody) {
            return Fail(413, QStringLiteral("the body is over %1 bytes").arg(kMaxRequestBody));
        }
        if (size == 0) {
            m_trailers = true;
            continue;
        }
        m_chunk_left = static_cast<qsizetype>(size);
        m_in_chunk = true;
    }
}
