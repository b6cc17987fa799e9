// What a hostile or careless client did to the remote control, each now refused or answered as
// the API promises: the real server and station on loopback, raw bytes where a client would
// misbehave, and the frames that reach the cameras' UDP listener. Pelco D frames as the Pelco D
// Protocol Manual lays them out (FF, address, command 1, command 2, data 1, data 2, sum).
#include <QJsonArray>

#include "remote/remote_fixture.h"

namespace {

using std::chrono::milliseconds;

const QByteArray kStop1 = QByteArray::fromHex("ff010000000001");

QJsonObject JsonOf(const QByteArray& bytes) {
    return QJsonDocument::fromJson(bytes).object();
}

// A WebSocket opened by hand on a raw connection: its handshake answered 101.
bool OpenRaw(RawClient& client, const QString& token, const QByteArray& headers = {}) {
    client.Send(RawClient::Upgrade(token, headers));
    return client.ReplyWithin(5000) && client.Status() == 101;
}

// The server's reply to a command over a raw WebSocket: the first text frame with an id.
QJsonObject RawReply(RawClient& client) {
    QJsonObject reply;
    [[maybe_unused]] const bool heard = QTest::qWaitFor(
        [&] {
            for (const QByteArray& frame : client.ServerFrames()) {
                const QJsonObject message = JsonOf(frame.mid(1));
                if (frame[0] == 0x1 && message.contains("id")) {
                    reply = message;
                    return true;
                }
            }
            return false;
        },
        5000);
    return reply;
}

}  // namespace

class TestRemoteFaults : public QObject {
    Q_OBJECT

private slots:
    // No token needed to be refused, and refused before anything is held: a body declared or
    // streamed past 4 KiB, or headers past 8 KiB, are answered at once and the connection closed.
    void limits_before_work_data() {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("status");
        const QByteArray head = "POST /api/v1/press HTTP/1.1\r\nHost: 127.0.0.1\r\n";
        QTest::newRow("declared 10^12") << head + "Content-Length: 1000000000000\r\n\r\n" << 413;
        QByteArray chunks = head + "Transfer-Encoding: chunked\r\n\r\n";
        for (int i = 0; i < 5; ++i) {
            chunks += "400\r\n" + QByteArray(1024, 'x') + "\r\n";
        }
        QTest::newRow("streamed in chunks") << chunks << 413;
        QTest::newRow("headers over 8 KiB") << head + "X-Pad: " + QByteArray(9000, 'x') << 431;
        QTest::newRow("length and chunked")
            << head + "Content-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n"
            << 400;
    }
    void limits_before_work() {
        QFETCH(QByteArray, request);
        QFETCH(int, status);
        RemoteFixture f;
        QVERIFY(f.bound);
        RawClient client(f.server.Port());
        client.Send(request);
        QVERIFY(client.ReplyWithin(5000));
        QCOMPARE(client.Status(), status);
        QVERIFY(!JsonOf(client.Body()).value("error").toString().isEmpty());
        QVERIFY(client.ClosedWithin(5000));
        QCOMPARE(f.Datagrams(), QList<QByteArray>{});
    }

    // A client with the token that pipelines requests and never reads the replies, and a
    // WebSocket client that never reads, are dropped once their output piles up; a held motion of
    // the WebSocket's stops with it.
    void clients_that_never_read_are_dropped() {
        RemoteFixture f;
        QVERIFY(f.bound);
        RawClient pipeline(f.server.Port());
        pipeline.Socket().setReadBufferSize(1024);
        QByteArray requests;
        for (int i = 0; i < kCommandsPerSecond; ++i) {
            requests += RawClient::Get("/api/v1/state",
                                       "Authorization: Bearer " + f.token.toLatin1() + "\r\n");
        }
        RawClient socket(f.server.Port());
        QVERIFY(OpenRaw(socket, f.token));
        socket.Send(RawClient::Frame(
            1, R"({"id": 1, "command": "press", "camera": 1, "motion": "up", "hold_ms": 10000})"));
        QTRY_VERIFY(f.station.Ledger().IsMoving(1));
        socket.Socket().setReadBufferSize(1024);
        pipeline.Send(requests);
        QTRY_COMPARE(f.server.Clients().size(), 2);
        // A second of the test's clock at a time, so that the command rate lets every command
        // in, until both are dropped (the sanitizers' builds take many more turns than others).
        for (int second = 0; second < 600 && !f.server.Clients().isEmpty(); ++second) {
            if (pipeline.Socket().state() == QAbstractSocket::ConnectedState) {
                pipeline.Send(requests);
            }
            for (int i = 0; socket.Socket().state() == QAbstractSocket::ConnectedState &&
                            i < kCommandsPerSecond / 2;
                 ++i) {
                socket.Send(RawClient::Frame(1, R"({"id": 2, "command": "state"})"));
            }
            QTest::qWait(20);
            f.clock.Advance(milliseconds(1000));
        }
        QCOMPARE(f.server.Clients(), QStringList{});
        QVERIFY(!f.station.Ledger().IsMoving(1));
    }

    // A browser's page cannot drive the cameras or read their state: a foreign Origin (a simple
    // text/plain POST with ?token=), a name that is not this server's (DNS rebinding), a
    // WebSocket from a foreign page. The operator's listed names and origins pass.
    void browsers_cannot_drive_it_data() {
        QTest::addColumn<QByteArray>("headers");
        QTest::addColumn<int>("status");
        QTest::newRow("foreign origin")
            << QByteArray("Host: 127.0.0.1\r\nOrigin: http://evil.example\r\n") << 403;
        QTest::newRow("origin null") << QByteArray("Host: 127.0.0.1\r\nOrigin: null\r\n") << 403;
        QTest::newRow("rebound name") << QByteArray("Host: evil.example\r\n") << 421;
        QTest::newRow("rebound with port") << QByteArray("Host: evil.example:%PORT%\r\n") << 421;
        QTest::newRow("another port") << QByteArray("Host: 127.0.0.1:1\r\n") << 421;
        QTest::newRow("no host") << QByteArray() << 400;
        QTest::newRow("localhost") << QByteArray("Host: LocalHost.:%PORT%\r\n") << 200;
        QTest::newRow("loopback") << QByteArray("Host: 127.0.0.1:%PORT%\r\n") << 200;
        QTest::newRow("listed name") << QByteArray("Host: studio-pc.local:%PORT%\r\n") << 200;
        QTest::newRow("listed origin")
            << QByteArray("Host: studio-pc.local\r\nOrigin: http://panel.local:8080\r\n") << 200;
    }
    void browsers_cannot_drive_it() {
        QFETCH(QByteArray, headers);
        QFETCH(int, status);
        RemoteFixture f;
        QVERIFY(f.bound);
        f.server.Allow({QStringLiteral("studio-pc.local")},
                       {QStringLiteral("http://panel.local:8080")});
        headers.replace("%PORT%", QByteArray::number(f.server.Port()));
        const QByteArray body = R"({"motion": "right"})";
        RawClient client(f.server.Port());
        client.Send("POST /api/v1/press?token=" + f.token.toLatin1() + " HTTP/1.1\r\n" + headers +
                    "Content-Type: text/plain\r\nContent-Length: " +
                    QByteArray::number(body.size()) + "\r\n\r\n" + body);
        QVERIFY(client.ReplyWithin(5000));
        QCOMPARE(client.Status(), status);
        QCOMPARE(f.Datagrams().size(), status == 200 ? 1 : 0);
        if (status != 200) {
            QVERIFY(!client.Body().contains("camera"));
            RawClient socket(f.server.Port());
            socket.Send(RawClient::Upgrade(f.token).replace("Host: 127.0.0.1\r\n", headers));
            QVERIFY(socket.ReplyWithin(5000));
            QCOMPARE(socket.Status(), status);
        }
    }

    // While the links are shut (a notice holds the start), a command cannot reach its camera:
    // 503 with the reason, nothing held; a stop is 503 too and owed, and goes out first once the
    // links open.
    void links_shut_are_503() {
        RemoteFixture f(false);
        QVERIFY(f.bound);
        HttpClient http;
        const HttpAnswer press =
            http.Post(f.Url("press"), R"({"camera": 1, "motion": "up"})", f.token);
        QCOMPARE(press.status, 503);
        QVERIFY(press.body.value("error").toString().contains("cannot send now"));
        QVERIFY(!f.server.Driver().Driving());
        QCOMPARE(http.Post(f.Url("preset"), R"({"camera": 1, "number": 2})", f.token).status, 503);

        f.station.SendTo(1, DriveFor(Motion::Up, Speed::Full()));  // moved before the links shut
        const HttpAnswer stop = http.Post(f.Url("stop"), R"({"camera": 1})", f.token);
        QCOMPARE(stop.status, 503);
        QCOMPARE(stop.body.value("stop_owed").toArray(), QJsonArray{1});
        QCOMPARE(http.Post(f.Url("stop"), {}, f.token).status, 503);
        f.station.OpenLinks(LinkUse::SendOnly);
        f.station.SendOwedStops();
        QCOMPARE(f.Datagrams(), QList<QByteArray>{kStop1});
        QCOMPARE(http.Post(f.Url("stop"), {}, f.token).status, 200);
    }

    // The smaller faults: each answered as documented.
    void small_faults() {
        RemoteFixture f;
        QVERIFY(f.bound);
        RawClient socket(f.server.Port());
        QVERIFY(OpenRaw(socket, f.token));
        // A message over 4 KiB: 413 that names its id.
        const QByteArray big =
            "{\"id\": 41, \"command\": \"state\", \"pad\": \"" + QByteArray(5000, 'x') + "\"}";
        socket.Send(RawClient::Frame(1, big));
        QJsonObject reply = RawReply(socket);
        QCOMPARE(reply.value("id").toInt(), 41);
        QCOMPARE(reply.value("status").toInt(), 413);
        // A binary frame is answered, not ignored.
        socket.Send(RawClient::Frame(2, R"({"id": 42, "command": "state"})"));
        reply = RawReply(socket);
        QCOMPARE(reply.value("id").toInt(), 42);
        QCOMPARE(reply.value("status").toInt(), 400);
        // An unmasked client frame breaks the protocol: close 1002.
        socket.Send(RawClient::Frame(1, R"({"id": 43, "command": "state"})", false));
        QByteArray close;
        QVERIFY(QTest::qWaitFor(
            [&] {
                for (const QByteArray& frame : socket.ServerFrames()) {
                    if (frame[0] == 0x8) {
                        close = frame.mid(1);
                        return true;
                    }
                }
                return false;
            },
            5000));
        QCOMPARE(close.left(2), QByteArray::fromHex("03ea"));

        // The scheme's name in any case; an unknown route's JSON error.
        RawClient http(f.server.Port());
        http.Send(RawClient::Get("/api/v1/state",
                                 "Authorization: bearer " + f.token.toLatin1() + "\r\n"));
        QVERIFY(http.ReplyWithin(5000));
        QCOMPARE(http.Status(), 200);
        http.Send(RawClient::Get("/api/v1/nothing",
                                 "Authorization: Bearer " + f.token.toLatin1() + "\r\n"));
        QVERIFY(http.ReplyWithin(5000));
        QCOMPARE(http.Status(), 404);
        QVERIFY(JsonOf(http.Body()).value("error").toString().contains("/api/v1/nothing"));
    }

    // The state names only the cameras the settings name, with their rows' names.
    void state_lists_the_configured_cameras_by_name() {
        RemoteFixture f;
        QVERIFY(f.bound);
        Settings settings = f.station.settings;
        settings.StringNum.fill(QString());
        settings.StringNum[0] = QStringLiteral("1-3");
        CameraRow pulpit = settings.CameraRows[7];
        pulpit.name = QStringLiteral("Pulpit left");
        settings.CameraRows[7] = pulpit;
        f.station.UseSettings(settings);
        HttpClient http;
        QStringList listed;
        for (const QJsonValue& camera :
             http.Send("GET", f.Url("state"), {}, f.token).body.value("cameras").toArray()) {
            listed << QStringLiteral("%1 %2")
                          .arg(camera.toObject().value("camera").toInt())
                          .arg(camera.toObject().value("name").toString())
                          .trimmed();
        }
        QCOMPARE(listed, (QStringList{"1", "2", "3", "7 Pulpit left"}));
    }
};

QTEST_GUILESS_MAIN(TestRemoteFaults)
#include "test_remote_faults.moc"
