// The remote control end to end: real HTTP and WebSocket clients on loopback, the real server
// and a real station whose frames reach a UDP listener. Frames as the Pelco D Protocol Manual
// lays them out: FF, address, command 1, command 2, data 1 (pan speed), data 2 (tilt speed),
// the sum of the five bytes before it.
#include <QJsonArray>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWebSocket>

#include "remote/remote_fixture.h"

namespace {

using std::chrono::milliseconds;

const QByteArray kRight1 = QByteArray::fromHex("ff0100023f0042");  // camera 1 pan right, top speed
const QByteArray kStop1 = QByteArray::fromHex("ff010000000001");
const QByteArray kLeftUp2 = QByteArray::fromHex("ff02000c3f3f8c");  // camera 2 left and up
const QByteArray kStop2 = QByteArray::fromHex("ff020000000002");
const QByteArray kPreset5 = QByteArray::fromHex("ff01000700050d");  // camera 1 go to preset 5

// A WebSocket client that answers to ids and keeps the events it hears.
class SocketClient {
public:
    bool Open(const QUrl& url) {
        QSignalSpy connected(&m_socket, &QWebSocket::connected);
        QObject::connect(&m_socket, &QWebSocket::textMessageReceived, &m_socket,
                         [this](const QString& text) {
                             m_heard << QJsonDocument::fromJson(text.toUtf8()).object();
                         });
        m_socket.open(url);
        return connected.wait(5000);
    }
    // The reply to the message with this id.
    QJsonObject Ask(QJsonObject message, int id) {
        message.insert(QStringLiteral("id"), id);
        m_socket.sendTextMessage(QString::fromUtf8(QJsonDocument(message).toJson()));
        QJsonObject reply;
        const auto find = [&] {
            for (const QJsonObject& heard : std::as_const(m_heard)) {
                if (heard.value(QStringLiteral("id")).toInt() == id) {
                    reply = heard;
                    return true;
                }
            }
            return false;
        };
        if (!QTest::qWaitFor(find, 5000)) {
            return {};
        }
        return reply;
    }
    QStringList Events() const {
        QStringList events;
        for (const QJsonObject& heard : m_heard) {
            if (heard.contains(QStringLiteral("event"))) {
                events << QStringLiteral("%1 %2 %3")
                              .arg(heard.value(QStringLiteral("event")).toString())
                              .arg(heard.value(QStringLiteral("camera")).toInt())
                              .arg(heard.value(QStringLiteral("motion")).toString())
                              .trimmed();
            }
        }
        return events;
    }
    // The events of a kind heard so far.
    QList<QJsonObject> Heard(const QString& event) const {
        QList<QJsonObject> heard;
        for (const QJsonObject& message : m_heard) {
            if (message.value(QStringLiteral("event")).toString() == event) {
                heard << message;
            }
        }
        return heard;
    }
    QWebSocket& Socket() { return m_socket; }

private:
    QWebSocket m_socket;
    QList<QJsonObject> m_heard;
};

}  // namespace

Q_DECLARE_METATYPE(milliseconds)

class TestRemoteApi : public QObject {
    Q_OBJECT

private slots:
    // A button's "up" that never comes: the press runs out and the camera gets its stop; a
    // renewal in time sends nothing and moves the end.
    void press_without_release_stops_after_the_hold_time() {
        RemoteFixture f;
        QVERIFY(f.bound);
        HttpClient http;
        const QByteArray press =
            R"({"camera": 1, "motion": "right", "hold_ms": 400, "speed": 100})";
        const HttpAnswer pressed = http.Post(f.Url("press"), press, f.token);
        QCOMPARE(pressed.status, 200);
        QCOMPARE(pressed.body.value("moving").toString(), QStringLiteral("right"));
        QCOMPARE(f.Datagrams(), QList<QByteArray>{kRight1});

        f.clock.Advance(milliseconds(300));
        QCOMPARE(http.Post(f.Url("press"), press, f.token).status, 200);
        f.clock.Advance(milliseconds(399));
        QCOMPARE(f.Datagrams(), QList<QByteArray>{});
        QVERIFY(f.station.Ledger().IsMoving(1));

        f.clock.Advance(milliseconds(1));
        QCOMPARE(f.Datagrams(), QList<QByteArray>{kStop1});
        QVERIFY(!f.station.Ledger().IsMoving(1));
        QVERIFY(!f.server.Driver().Driving());
    }

    // Release, stop and a move that runs its time; the state tells what moves.
    void release_stop_and_move() {
        RemoteFixture f;
        QVERIFY(f.bound);
        HttpClient http;
        QCOMPARE(http.Post(f.Url("press"), R"({"motion": "right", "speed": 100})", f.token).status,
                 200);
        HttpAnswer state = http.Send("GET", f.Url("state"), {}, f.token);
        QCOMPARE(state.status, 200);
        QCOMPARE(state.body.value("camera").toInt(), 1);
        QCOMPARE(state.body.value("moving").toString(), QStringLiteral("right"));
        QCOMPARE(http.Post(f.Url("release"), R"({"camera": 1})", f.token).status, 200);
        QCOMPARE(f.Datagrams(), (QList<QByteArray>{kRight1, kStop1}));
        state = http.Send("GET", f.Url("state"), {}, f.token);
        QCOMPARE(state.body.value("moving").toString(), QStringLiteral("none"));

        // A move lasts 500 ms unless it says otherwise.
        QCOMPARE(
            http.Post(f.Url("move"), R"({"camera": 1, "motion": "right", "speed": 100})", f.token)
                .status,
            200);
        f.clock.Advance(milliseconds(499));
        QCOMPARE(f.Datagrams(), QList<QByteArray>{kRight1});
        f.clock.Advance(milliseconds(1));
        QCOMPARE(f.Datagrams(), QList<QByteArray>{kStop1});

        // Stop without a camera stops every camera that moves, remote or not, first; then every
        // camera the keypad reaches, whether it is known to move or not.
        f.station.SendTo(2, DriveFor(Motion::LeftUp, Speed::Full()));
        QCOMPARE(http.Post(f.Url("stop"), {}, f.token).status, 200);
        const QList<QByteArray> stopped = f.Datagrams();
        QCOMPARE(stopped.mid(0, 2), (QList<QByteArray>{kLeftUp2, kStop2}));
        QCOMPARE(stopped.size(), 2 + 62);  // cameras 1 to 64 but 2, and 7, whose row is elsewhere
        for (const QByteArray& stop : stopped.mid(2)) {
            QCOMPARE(stop.mid(2, 4), QByteArray(4, '\0'));  // Pelco-D's stop: no command bits
        }
        QVERIFY(f.station.Ledger().Moving().empty());

        QCOMPARE(http.Post(f.Url("preset"), R"({"camera": 1, "number": 5})", f.token).status, 200);
        QCOMPARE(f.Datagrams(), QList<QByteArray>{kPreset5});
    }

    // A WebSocket client that goes away with a motion held, dropped or closing as the protocol
    // says: its camera stops at once, and its events said what moved.
    void websocket_dropped_mid_move_stops_data() {
        QTest::addColumn<bool>("closes");
        QTest::newRow("dropped") << false;
        QTest::newRow("Close frame") << true;
    }
    void websocket_dropped_mid_move_stops() {
        QFETCH(bool, closes);
        RemoteFixture f;
        QVERIFY(f.bound);
        SocketClient client;
        QVERIFY(client.Open(f.SocketUrl()));
        const QJsonObject reply = client.Ask({{"command", "press"},
                                              {"camera", 2},
                                              {"motion", "left-up"},
                                              {"hold_ms", 10000},
                                              {"speed", 100}},
                                             7);
        QCOMPARE(reply.value("status").toInt(), 200);
        QCOMPARE(reply.value("reply").toObject().value("moving").toString(),
                 QStringLiteral("left-up"));
        QCOMPARE(f.Datagrams(), QList<QByteArray>{kLeftUp2});
        QTRY_COMPARE(client.Events(), QStringList{"motion-started 2 left-up"});

        if (closes) {
            client.Socket().close();
        } else {
            client.Socket().abort();
        }
        QTRY_VERIFY(!f.station.Ledger().IsMoving(2));
        QCOMPARE(f.Datagrams(), QList<QByteArray>{kStop2});
    }

    // Selecting the camera already selected leaves its hold running out as before; selecting
    // another stops the one left behind, and the WebSocket hears both.
    void select_keeps_or_ends_the_hold() {
        RemoteFixture f;
        QVERIFY(f.bound);
        SocketClient client;
        QVERIFY(client.Open(f.SocketUrl()));
        QCOMPARE(
            client
                .Ask({{"command", "press"}, {"motion", "right"}, {"hold_ms", 400}, {"speed", 100}},
                     1)
                .value("status")
                .toInt(),
            200);
        QCOMPARE(client.Ask({{"command", "select"}, {"camera", 1}}, 2).value("status").toInt(),
                 200);
        QCOMPARE(f.Datagrams(), QList<QByteArray>{kRight1});
        QVERIFY(f.server.Driver().Driving());

        QCOMPARE(client.Ask({{"command", "select"}, {"camera", 3}}, 3).value("status").toInt(),
                 200);
        QCOMPARE(f.Datagrams(), QList<QByteArray>{kStop1});
        QCOMPARE(f.station.keypad.current_address, std::uint8_t{3});
        QVERIFY(!f.server.Driver().Driving());
        QTRY_COMPARE(client.Events(), (QStringList{"motion-started 1 right", "camera-selected 1",
                                                   "motion-stopped 1", "camera-selected 3"}));
    }

    // The preset the camera was sent to is in the state and told to WebSocket clients, until a
    // motion takes the camera away from it.
    void position_is_in_the_state_and_told() {
        RemoteFixture f;
        QVERIFY(f.bound);
        SocketClient client;
        QVERIFY(client.Open(f.SocketUrl()));
        HttpClient http;
        QCOMPARE(http.Post(f.Url("preset"), R"({"camera": 1, "number": 5})", f.token).status, 200);
        const QJsonObject position =
            http.Send("GET", f.Url("state"), {}, f.token).body.value("position").toObject();
        QCOMPARE(position, (QJsonObject{{"camera", 1}, {"preset", 5}}));
        QTRY_COMPARE(client.Events(), QStringList{"position 1"});
        QCOMPARE(http.Post(f.Url("move"), R"({"camera": 1, "motion": "left"})", f.token).status,
                 200);
        QTRY_COMPARE(client.Events().size(), 3);
        QCOMPARE(client.Events().at(1), QStringLiteral("position 1"));
        QCOMPARE(http.Send("GET", f.Url("state"), {}, f.token).body.value("position").toObject(),
                 (QJsonObject{{"camera", 1}}));
    }

    // The state names each camera's way and, on the network, its endpoint; a camera that
    // answers its messages and stops doing so reads silent.
    void state_tells_each_cameras_way_and_silence() {
        RemoteFixture f;
        QVERIFY(f.bound);
        Settings settings = f.station.settings;
        // Never connected: nothing is sent to camera 8.
        settings.CameraRows[8] = {
            Protocol::Visca, TransportKind::Tcp, {QStringLiteral("127.0.0.1"), 5678, {}}, 1};
        f.station.UseSettings(settings);
        std::vector<std::pair<milliseconds, std::function<void()>>> answer_times;
        std::chrono::steady_clock::time_point now{};
        f.station.PaceCameraAnswers(
            [&answer_times](milliseconds wait, std::function<void()> work) {
                answer_times.emplace_back(wait, std::move(work));
            },
            [&now] { return now; });
        HttpClient http;
        const auto camera = [&](int number) {
            const QJsonArray cameras =
                http.Send("GET", f.Url("state"), {}, f.token).body.value("cameras").toArray();
            for (const QJsonValue& entry : cameras) {
                if (entry.toObject().value("camera").toInt() == number) {
                    return entry.toObject();
                }
            }
            return QJsonObject();
        };
        const QString loopback = QStringLiteral("127.0.0.1:%1");
        QCOMPARE(camera(1), (QJsonObject{{"camera", 1},
                                         {"name", ""},
                                         {"protocol", "Pelco D"},
                                         {"link", "udp"},
                                         {"endpoint", loopback.arg(f.port)},
                                         {"moving", "none"},
                                         {"silent", false},
                                         {"tally", "none"}}));
        QCOMPARE(camera(7).value("protocol").toString(), QStringLiteral("VISCA"));
        QCOMPARE(camera(7).value("endpoint").toString(), loopback.arg(f.visca_port));
        QCOMPARE(camera(8).value("link").toString(), QStringLiteral("tcp"));
        QCOMPARE(camera(8).value("endpoint").toString(), QStringLiteral("127.0.0.1:5678"));

        // Camera 7's listener never answers: its answer time runs out twice, the message sent
        // once more between. (Its position is asked too, on a period of its own, left to wait.)
        QCOMPARE(http.Post(f.Url("preset"), R"({"camera": 7, "number": 1})", f.token).status, 200);
        for (int time_out = 0; time_out < 2; ++time_out) {
            const auto answer_time = std::find_if(
                answer_times.begin(), answer_times.end(),
                [](const auto& entry) { return entry.first == CameraExchanges::kAnswerTime; });
            QVERIFY(answer_time != answer_times.end());
            const std::function<void()> work = std::move(answer_time->second);
            answer_times.erase(answer_time);
            now += CameraExchanges::kAnswerTime;
            work();
        }
        QVERIFY(camera(7).value("silent").toBool());
        QVERIFY(!camera(1).value("silent").toBool());
    }

    // A camera on a TCP connection nobody takes, then a camera that listens: WebSocket clients
    // hear the link lost and back, named as the wire log names it.
    void websocket_hears_a_camera_connection_lost_and_back() {
        RemoteFixture f;
        QVERIFY(f.bound);
        quint16 port = 0;
        {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            port = probe.serverPort();
        }
        Settings settings = f.station.settings;
        settings.CameraRows[8] = {
            Protocol::Visca, TransportKind::Tcp, {QStringLiteral("127.0.0.1"), port, {}}, 1};
        f.station.UseSettings(settings);
        SocketClient client;
        QVERIFY(client.Open(f.SocketUrl()));
        HttpClient http;
        const QJsonObject lost{{"event", "link-lost"},
                               {"link", QStringLiteral("tcp 127.0.0.1:%1").arg(port)}};
        QCOMPARE(http.Post(f.Url("preset"), R"({"camera": 8, "number": 1})", f.token).status, 200);
        QTRY_COMPARE(client.Heard("link-lost"), QList<QJsonObject>{lost});

        QTcpServer camera;
        QVERIFY(camera.listen(QHostAddress::LocalHost, port));
        http.Post(f.Url("preset"), R"({"camera": 8, "number": 1})", f.token);
        QJsonObject back = lost;
        back.insert("event", "link-back");
        QTRY_COMPARE(client.Heard("link-back"), QList<QJsonObject>{back});
        QCOMPARE(client.Heard("link-lost").size(), 1);
    }

    // A client that asks for the wire hears every frame, in bytes and in words, until it asks
    // no more; one that did not ask hears none.
    void websocket_watches_the_wire_on_request() {
        RemoteFixture f;
        QVERIFY(f.bound);
        const QUrl url = f.SocketUrl();
        SocketClient watcher;
        SocketClient other;
        QVERIFY(watcher.Open(url));
        QVERIFY(other.Open(url));
        const QJsonObject asked = watcher.Ask({{"command", "watch-wire"}}, 1);
        QCOMPARE(asked.value("reply").toObject(), (QJsonObject{{"watching_wire", true}}));
        QCOMPARE(other.Ask({{"command", "watch-wire"}, {"on", 1}}, 1).value("status").toInt(), 400);
        QCOMPARE(other.Ask({{"command", "press"}, {"motion", "right"}, {"speed", 100}}, 2)
                     .value("status")
                     .toInt(),
                 200);
        const auto frames = [](const SocketClient& client) { return client.Heard("frame"); };
        QTRY_COMPARE(frames(watcher).size(), 1);
        const QJsonObject frame = frames(watcher).front();
        QCOMPARE(frame.value("direction").toString(), QStringLiteral("sent"));
        QCOMPARE(QByteArray::fromHex(frame.value("bytes").toString().toLatin1()), kRight1);
        QVERIFY(frame.value("words").toString().contains(QStringLiteral("pan right")));

        QCOMPARE(
            watcher.Ask({{"command", "watch-wire"}, {"on", false}}, 3).value("reply").toObject(),
            (QJsonObject{{"watching_wire", false}}));
        QCOMPARE(other.Ask({{"command", "release"}}, 3).value("status").toInt(), 200);
        QCOMPARE(f.Datagrams(), (QList<QByteArray>{kRight1, kStop1}));
        QCOMPARE(frames(watcher).size(), 1);
        QCOMPARE(frames(other).size(), 0);
    }

    // Two clients, two cameras: one leaving stops its own camera alone; the server turned off
    // stops the other.
    void two_clients_drive_two_cameras() {
        RemoteFixture f;
        QVERIFY(f.bound);
        HttpClient http;
        SocketClient socket;
        QVERIFY(socket.Open(f.SocketUrl()));
        QCOMPARE(http.Post(f.Url("press"),
                           R"({"camera": 1, "motion": "right", "hold_ms": 10000, "speed": 100})",
                           f.token)
                     .status,
                 200);
        QCOMPARE(socket
                     .Ask({{"command", "press"},
                           {"camera", 2},
                           {"motion", "left-up"},
                           {"hold_ms", 10000},
                           {"speed", 100}},
                          1)
                     .value("status")
                     .toInt(),
                 200);
        QCOMPARE(f.Datagrams(), (QList<QByteArray>{kRight1, kLeftUp2}));
        QTRY_COMPARE(f.server.Clients().size(), 2);

        socket.Socket().close();
        QTRY_VERIFY(!f.station.Ledger().IsMoving(2));
        QVERIFY(f.station.Ledger().IsMoving(1));
        QCOMPARE(f.Datagrams(), QList<QByteArray>{kStop2});

        f.server.Stop();
        QCOMPARE(f.Datagrams(), QList<QByteArray>{kStop1});
        QVERIFY(f.station.Ledger().Moving().empty());
    }

    // Every route's errors: the status, the field named, and nothing on the wire.
    void errors_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("route");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("field");
        const auto row = [](const char* name, const char* method, const char* route,
                            const QByteArray& body, int status, const char* field) {
            QTest::newRow(name) << QByteArray(method) << QString::fromLatin1(route) << body
                                << status << QString::fromLatin1(field);
        };
        row("state by post", "POST", "state", "", 405, "");
        row("press by get", "GET", "press", "", 405, "");
        row("not json", "POST", "press", "{camera: 1", 400, "");
        row("not an object", "POST", "press", "[1, 2]", 400, "");
        row("body over 4 KiB", "POST", "press", QByteArray(4097, ' '), 413, "");
        row("unknown field", "POST", "press", R"({"motion": "right", "hold": 400})", 400, "hold");
        row("press without motion", "POST", "press", R"({"camera": 1})", 400, "motion");
        row("no such motion", "POST", "press", R"({"motion": "sideways"})", 400, "motion");
        row("hold as text", "POST", "press", R"({"motion": "up", "hold_ms": "400"})", 400,
            "hold_ms");
        row("hold over 10 s", "POST", "press", R"({"motion": "up", "hold_ms": 10001})", 400,
            "hold_ms");
        row("speed 0", "POST", "press", R"({"motion": "up", "speed": 0})", 400, "speed");
        row("camera 65", "POST", "press", R"({"camera": 65, "motion": "up"})", 404, "camera");
        row("camera 1.5", "POST", "release", R"({"camera": 1.5})", 400, "camera");
        row("move of 0 ms", "POST", "move", R"({"motion": "up", "duration_ms": 0})", 400,
            "duration_ms");
        row("select without camera", "POST", "select", "{}", 400, "camera");
        row("select camera 0", "POST", "select", R"({"camera": 0})", 404, "camera");
        row("stop camera as text", "POST", "stop", R"({"camera": "all"})", 400, "camera");
        row("preset 0", "POST", "preset", R"({"number": 0})", 400, "number");
        row("preset 256", "POST", "preset", R"({"number": 256})", 400, "number");
        row("preset save", "POST", "preset", R"({"number": 2, "action": "save"})", 400, "action");
        row("aux without on", "POST", "aux", R"({"number": 1})", 400, "on");
        row("aux on as text", "POST", "aux", R"({"number": 1, "on": "yes"})", 400, "on");
        row("aux 9", "POST", "aux", R"({"number": 9, "on": true})", 400, "number");
        row("aux on a VISCA camera", "POST", "aux", R"({"camera": 7, "number": 1, "on": true})",
            422, "");
        row("menu camera 99", "POST", "menu", R"({"camera": 99})", 404, "camera");
    }
    void errors() {
        QFETCH(QByteArray, method);
        QFETCH(QString, route);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, field);
        RemoteFixture f;
        QVERIFY(f.bound);
        HttpClient http;
        const HttpAnswer answer = http.Send(method, f.Url(route), body, f.token);
        QCOMPARE(answer.status, status);
        QVERIFY(!answer.body.value("error").toString().isEmpty());
        QCOMPARE(answer.body.value("field").toString(), field);
        QCOMPARE(f.Datagrams(), QList<QByteArray>{});
        QVERIFY(SendEndMarker(QHostAddress::LocalHost, f.visca_port));
        QCOMPARE(f.visca.Received(), QList<QByteArray>{kEndMarker});
        QCOMPARE(f.recorded.messages_log.events, QStringList{});
    }

    // A wrong or missing token is 401 on every way in, and changes nothing; its reply waits on
    // its own connection, longer at each guess there, while the right token is answered at once
    // from the same address. (The old limit by address had the operator's next release wait.)
    void wrong_tokens_slow_only_their_connection() {
        RemoteFixture f;
        QVERIFY(f.bound);
        HttpClient http;
        const QByteArray press = R"({"motion": "right", "hold_ms": 10000, "speed": 100})";
        QCOMPARE(http.Post(f.Url("press"), press, f.token).status, 200);
        f.Datagrams();

        RawClient guesser(f.server.Port());
        for (int guess = 0; guess < 4; ++guess) {
            guesser.Send(RawClient::Get("/api/v1/state", "Authorization: Bearer 0123\r\n"));
            // Held back: nothing until the guess's delay has run.
            QVERIFY(!guesser.ReplyWithin(50));
            f.clock.Advance(kGuessDelay * (1 << guess) - milliseconds(1));
            QVERIFY(!guesser.ReplyWithin(0));
            f.clock.Advance(milliseconds(1));
            QVERIFY(guesser.ReplyWithin(5000));
            QCOMPARE(guesser.Status(), 401);
        }
        // The operator's release, from the same address, is neither counted nor held.
        QCOMPARE(http.Post(f.Url("release"), {}, f.token).status, 200);
        QCOMPARE(f.Datagrams(), QList<QByteArray>{kStop1});
        QUrl with_query = f.Url("state");
        with_query.setQuery(QStringLiteral("token=") + f.token);
        QCOMPARE(http.Send("GET", with_query, {}, QString()).status, 200);

        // A WebSocket without the token is refused before it opens.
        QWebSocket socket;
        QSignalSpy closed(&socket, &QWebSocket::disconnected);
        socket.open(f.SocketUrl(false));
        QVERIFY(QTest::qWaitFor(
            [&] {
                f.clock.Advance(milliseconds(100));
                return !closed.isEmpty();
            },
            5000));
        QCOMPARE(socket.state(), QAbstractSocket::UnconnectedState);
    }

    // A guesser spreading over many source addresses gains nothing: past the few free guesses
    // every wrong token waits, from whatever address, however new its connection.
    void guesses_are_counted_in_total() {
        RemoteFixture f;
        QVERIFY(f.bound);
        for (int guess = 0; guess < kFreeGuesses; ++guess) {
            RawClient guesser(f.server.Port(), 0x7F000002 + guess);
            guesser.Send(RawClient::Get("/api/v1/state", "Authorization: Bearer 00\r\n"));
            QVERIFY(!guesser.ReplyWithin(20));
            f.clock.Advance(kGuessDelay);
            QVERIFY(guesser.ReplyWithin(5000));
        }
        RawClient late(f.server.Port(), 0x7F0000F0);
        late.Send(RawClient::Get("/api/v1/state", "Authorization: Bearer 00\r\n"));
        QVERIFY(!late.ReplyWithin(20));
        f.clock.Advance(kGuessDelay);
        QVERIFY(!late.ReplyWithin(50));
        f.clock.Advance(kGuessDelay);
        QVERIFY(late.ReplyWithin(5000));
        QCOMPARE(late.Status(), 401);
    }

    // Over 100 commands in a second from one client: the rest are refused until the second is
    // over.
    void command_rate() {
        RemoteFixture f;
        QVERIFY(f.bound);
        SocketClient client;
        QVERIFY(client.Open(f.SocketUrl()));
        for (int id = 1; id <= kCommandsPerSecond; ++id) {
            client.Socket().sendTextMessage(
                QStringLiteral(R"({"id": %1, "command": "state"})").arg(id));
        }
        QCOMPARE(client.Ask({{"command", "state"}}, 1000).value("status").toInt(), 429);
        f.clock.Advance(milliseconds(1000));
        QCOMPARE(client.Ask({{"command", "state"}}, 1001).value("status").toInt(), 200);
    }

    // Connections that never send the token (idle, or trickling a request) cannot keep a client
    // with it out: they have places of their own, a newcomer takes the oldest's, they are closed
    // when idle, and a request that does not come whole in time is 408. At most 32 clients with
    // the token; the 33rd is told 503.
    void strangers_never_take_the_clients_places() {
        RemoteFixture f;
        QVERIFY(f.bound);
        std::vector<std::unique_ptr<RawClient>> strangers;
        for (int i = 0; i < kMostClients; ++i) {
            strangers.push_back(std::make_unique<RawClient>(f.server.Port()));
            if (i % 2 == 1) {
                strangers.back()->Send("POST /api/v1/press HTTP/1.1\r\nHost: 127.0.0.1\r\n");
            }
        }
        QTRY_COMPARE(f.server.Strangers(), kMostStrangers);
        HttpClient http;
        QCOMPARE(http.Post(f.Url("press"), R"({"motion": "right", "speed": 100})", f.token).status,
                 200);
        QCOMPARE(http.Post(f.Url("release"), {}, f.token).status, 200);
        QCOMPARE(f.Datagrams(), (QList<QByteArray>{kRight1, kStop1}));

        // Idle strangers are closed; one trickling its request is told 408 first.
        f.clock.Advance(kRequestDeadline);
        QTRY_COMPARE(f.server.Strangers(), 0);
        int timed_out = 0;
        for (const auto& stranger : strangers) {
            timed_out += stranger->ReplyWithin(0) && stranger->Status() == 408 ? 1 : 0;
        }
        QVERIFY(timed_out > 0);

        std::vector<std::unique_ptr<SocketClient>> clients;
        for (int i = 1; i < kMostClients; ++i) {
            clients.push_back(std::make_unique<SocketClient>());
            QVERIFY(clients.back()->Open(f.SocketUrl()));
        }
        QTRY_COMPARE(f.server.Clients().size(), kMostClients);
        QCOMPARE(http.Send("GET", f.Url("state"), {}, f.token).status, 200);
        HttpClient extra;
        QCOMPARE(extra.Send("GET", f.Url("state"), {}, f.token).status, 503);
        QCOMPARE(f.server.Clients().size(), kMostClients);
    }

    // A WebSocket that leaves frees its place: more of them than the limit, one after another,
    // all get in, and none is listed once gone.
    void websockets_that_leave_free_their_places() {
        RemoteFixture f;
        QVERIFY(f.bound);
        for (int i = 0; i <= kMostClients; ++i) {
            SocketClient client;
            QVERIFY(client.Open(f.SocketUrl()));
            QTRY_COMPARE(f.server.Clients().size(), 1);
            client.Socket().close();
            QTRY_COMPARE(f.server.Clients().size(), 0);
        }
    }
};

QTEST_GUILESS_MAIN(TestRemoteApi)
#include "test_remote_api.moc"
