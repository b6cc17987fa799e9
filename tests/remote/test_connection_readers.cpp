// What reads a connection's bytes, fed as a network delivers them (whole, or a byte at a time):
// HTTP requests, and a client's WebSocket frames with the known answers of RFC 6455 (the
// handshake's accept key of section 1.3, the frames of section 5.7).
#include <QTest>

#include "http_request_reader.h"
#include "remote_limits.h"
#include "web_socket_frames.h"

namespace {

// The reader's requests from the bytes given a piece at a time.
std::vector<IncomingRequest> Requests(const QByteArray& bytes, qsizetype piece, int& failure) {
    HttpRequestReader reader;
    std::vector<IncomingRequest> requests;
    failure = 0;
    for (qsizetype at = 0; at < bytes.size() && failure == 0; at += piece) {
        reader.Append(bytes.mid(at, piece));
        for (;;) {
            const HttpRequestReader::State state = reader.Next();
            if (state == HttpRequestReader::State::Failed) {
                failure = reader.FailureStatus();
                break;
            }
            if (state == HttpRequestReader::State::NeedMore) {
                break;
            }
            requests.push_back(reader.Take());
        }
    }
    return requests;
}

std::vector<WebSocketEvent> Events(WebSocketReader& reader, const QByteArray& bytes,
                                   qsizetype piece) {
    std::vector<WebSocketEvent> events;
    for (qsizetype at = 0; at < bytes.size(); at += piece) {
        reader.Append(bytes.mid(at, piece));
        while (std::optional<WebSocketEvent> event = reader.Next()) {
            events.push_back(std::move(*event));
        }
    }
    return events;
}

}  // namespace

class TestConnectionReaders : public QObject {
    Q_OBJECT

private slots:
    // Pipelined requests, a body by length and one in chunks, read alike however they arrive.
    void requests_in_any_pieces_data() {
        QTest::addColumn<qsizetype>("piece");
        QTest::newRow("whole") << qsizetype{4096};
        QTest::newRow("a byte at a time") << qsizetype{1};
        QTest::newRow("seven bytes") << qsizetype{7};
    }
    void requests_in_any_pieces() {
        QFETCH(qsizetype, piece);
        const QByteArray bytes =
            "GET /api/v1/state?token=ab%20c HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"
            "POST /api/v1/press HTTP/1.1\r\nHOST: x\r\ncontent-length: 5\r\n\r\nhello"
            "POST /api/v1/stop HTTP/1.0\r\nTransfer-Encoding: chunked\r\n\r\n"
            "3;ext=1\r\nabc\r\n2\r\nde\r\n0\r\nTrailer: t\r\n\r\n";
        int failure = 0;
        const std::vector<IncomingRequest> requests = Requests(bytes, piece, failure);
        QCOMPARE(failure, 0);
        QCOMPARE(requests.size(), std::size_t{3});
        QCOMPARE(requests[0].path, QByteArray("/api/v1/state"));
        QCOMPARE(requests[0].query, QByteArray("token=ab%20c"));
        QVERIFY(requests[0].keep_alive);
        QCOMPARE(requests[1].Header("host"), QByteArray("x"));
        QCOMPARE(requests[1].body, QByteArray("hello"));
        QCOMPARE(requests[2].body, QByteArray("abcde"));
        QVERIFY(!requests[2].keep_alive);
    }

    void refused_requests_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("status");
        QTest::newRow("no version") << QByteArray("GET /\r\n\r\n") << 400;
        QTest::newRow("HTTP/2") << QByteArray("GET / HTTP/2.0\r\n\r\n") << 505;
        QTest::newRow("folded header") << QByteArray("GET / HTTP/1.1\r\n x: y\r\n\r\n") << 400;
        QTest::newRow("length not a number")
            << QByteArray("GET / HTTP/1.1\r\nContent-Length: 1x\r\n\r\n") << 400;
        QTest::newRow("two lengths")
            << QByteArray("GET / HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\n")
            << 400;
        QTest::newRow("gzip") << QByteArray("GET / HTTP/1.1\r\nTransfer-Encoding: gzip\r\n\r\n")
                              << 501;
        QTest::newRow("chunk over the limit")
            << QByteArray("GET / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n1001\r\n") << 413;
        QTest::newRow("head that never ends")
            << QByteArray("GET / HTTP/1.1\r\nX: ") + QByteArray(kMaxRequestHead, 'x') << 431;
    }
    void refused_requests() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, status);
        int failure = 0;
        QVERIFY(Requests(bytes, 1, failure).empty());
        QCOMPARE(failure, status);
    }

    void handshake_accept_key() {
        // RFC 6455, 1.3.
        QCOMPARE(WebSocketAccept("dGhlIHNhbXBsZSBub25jZQ=="),
                 QByteArray("s3pPLMBiTxaQ9kYGzzhZRbK+xOo="));
        QVERIFY(IsWebSocketKey("dGhlIHNhbXBsZSBub25jZQ=="));
        QVERIFY(!IsWebSocketKey("dGhl"));
    }

    // RFC 6455, 5.7: a masked "Hello", and the same as two fragments with a ping between, read
    // whole or a byte at a time (a frame's header split before its mask included).
    void frames_in_any_pieces_data() {
        QTest::addColumn<qsizetype>("piece");
        QTest::newRow("whole") << qsizetype{4096};
        QTest::newRow("a byte at a time") << qsizetype{1};
    }
    void frames_in_any_pieces() {
        QFETCH(qsizetype, piece);
        const QByteArray hello = QByteArray::fromHex("818537fa213d7f9f4d5158");
        // "Hel", a ping with "Hi", "lo": the fragments masked with the same key as above.
        const QByteArray fragmented = QByteArray::fromHex("018337fa213d7f9f4d") +
                                      QByteArray::fromHex("898237fa213d7f93") +
                                      QByteArray::fromHex("808237fa213d5b95");
        WebSocketReader reader(kMaxWebSocketMessage);
        const std::vector<WebSocketEvent> events = Events(reader, hello + fragmented, piece);
        QVERIFY(!reader.Failure());
        QCOMPARE(events.size(), std::size_t{3});
        QCOMPARE(events[0].payload, QByteArray("Hello"));
        QCOMPARE(events[1].kind, WebSocketEvent::Kind::Ping);
        QCOMPARE(events[1].payload, QByteArray("Hi"));
        QCOMPARE(events[2].kind, WebSocketEvent::Kind::Text);
        QCOMPARE(events[2].payload, QByteArray("Hello"));
    }

    void frames_that_break_the_protocol_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("code");
        // RFC 6455, 5.7: the unmasked "Hello", as a server sends it.
        QTest::newRow("not masked") << QByteArray::fromHex("810548656c6c6f") << 1002;
        QTest::newRow("reserved bit") << QByteArray::fromHex("c18537fa213d7f9f4d5158") << 1002;
        QTest::newRow("unknown opcode") << QByteArray::fromHex("838037fa213d") << 1002;
        QTest::newRow("continuation of nothing") << QByteArray::fromHex("808037fa213d") << 1002;
        QTest::newRow("fragmented ping") << QByteArray::fromHex("098037fa213d") << 1002;
        QTest::newRow("ping over 125 bytes") << QByteArray::fromHex("89fe007e37fa213d") << 1002;
        QTest::newRow("message over 64 KiB") << QByteArray::fromHex("81ff0000000000010001") << 1009;
    }
    void frames_that_break_the_protocol() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, code);
        WebSocketReader reader(kMaxWebSocketMessage);
        QVERIFY(Events(reader, bytes, 1).empty());
        QVERIFY(reader.Failure());
        QCOMPARE(static_cast<int>(*reader.Failure()), code);
    }

    void utf8() {
        QVERIFY(IsUtf8("plain"));
        QVERIFY(IsUtf8(QStringLiteral("Введите целое число.").toUtf8()));
        QVERIFY(!IsUtf8(QByteArray::fromHex("c0af")));    // overlong "/"
        QVERIFY(!IsUtf8(QByteArray::fromHex("eda080")));  // a surrogate
        QVERIFY(!IsUtf8(QByteArray::fromHex("e282")));    // cut short
    }
};

QTEST_GUILESS_MAIN(TestConnectionReaders)
#include "test_connection_readers.moc"
