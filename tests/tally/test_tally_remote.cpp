// Tally through the remote API, end to end with a real HTTP client and the real server on
// loopback: POST /tally sets a camera's tally, GET /state and the WebSocket say it, the on-air
// guard refuses a recall on the program camera with its reason (409) and lets it through on
// preview or confirmed, and bad tallies are refused.
#include <QJsonArray>
#include <QWebSocket>

#include "remote/remote_fixture.h"

namespace {

const QByteArray kPreset5 = QByteArray::fromHex("ff01000700050d");  // camera 1 go to preset 5

QString TallyInState(const QJsonObject& state, int camera) {
    for (const QJsonValue& entry : state.value(QStringLiteral("cameras")).toArray()) {
        if (entry.toObject().value(QStringLiteral("camera")).toInt() == camera) {
            return entry.toObject().value(QStringLiteral("tally")).toString();
        }
    }
    return {};
}

}  // namespace

class TestTallyRemote : public QObject {
    Q_OBJECT

private slots:
    void tally_state_and_guard() {
        RemoteFixture f;
        QVERIFY(f.bound);
        HttpClient http;
        QWebSocket socket;
        QStringList events;
        QObject::connect(&socket, &QWebSocket::textMessageReceived, &socket,
                         [&events](const QString& text) { events << text; });
        socket.open(f.SocketUrl());
        QTRY_VERIFY(socket.state() == QAbstractSocket::ConnectedState);

        QCOMPARE(http.Post(f.Url("tally"), R"({"camera": 1, "tally": "program"})", f.token).status,
                 200);
        QCOMPARE(http.Post(f.Url("tally"), R"({"camera": 2, "tally": "preview"})", f.token).status,
                 200);
        const HttpAnswer state = http.Send("GET", f.Url("state"), {}, f.token);
        QCOMPARE(TallyInState(state.body, 1), QStringLiteral("program"));
        QCOMPARE(TallyInState(state.body, 2), QStringLiteral("preview"));
        QCOMPARE(TallyInState(state.body, 3), QStringLiteral("none"));
        QTRY_VERIFY(events.contains(R"({"camera":1,"event":"tally","tally":"program"})"));

        const HttpAnswer refused =
            http.Post(f.Url("preset"), R"({"camera": 1, "number": 5})", f.token);
        QCOMPARE(refused.status, 409);
        QCOMPARE(refused.body.value(QStringLiteral("error")).toString(),
                 QStringLiteral("camera 1 is on air: press preset 5 again within a second to "
                                "recall it"));
        QCOMPARE(f.Datagrams(), QList<QByteArray>{});
        const HttpAnswer moved =
            http.Post(f.Url("press"), R"({"camera": 1, "motion": "left"})", f.token);
        QCOMPARE(moved.status, 409);
        QVERIFY(f.station.Ledger().Moving().empty());

        QCOMPARE(
            http.Post(f.Url("preset"), R"({"camera": 1, "number": 5, "confirm": true})", f.token)
                .status,
            200);
        QCOMPARE(f.Datagrams(), QList<QByteArray>{kPreset5});
        QCOMPARE(http.Post(f.Url("tally"), R"({"camera": 1, "tally": "preview"})", f.token).status,
                 200);
        QCOMPARE(http.Post(f.Url("preset"), R"({"camera": 1, "number": 5})", f.token).status, 200);
        QCOMPARE(f.Datagrams(), QList<QByteArray>{kPreset5});
    }

    void bad_tallies_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        QTest::newRow("unknown tally") << QByteArray(R"({"camera": 1, "tally": "red"})") << 400
                                       << "tally must be program, preview or none";
        QTest::newRow("no camera")
            << QByteArray(R"({"tally": "program"})") << 400 << "camera is required";
        QTest::newRow("camera beyond 64") << QByteArray(R"({"camera": 99, "tally": "program"})")
                                          << 404 << "no camera 99: cameras are 1 to 64";
        QTest::newRow("camera without a route")
            << QByteArray(R"({"camera": 40, "tally": "program"})") << 404
            << "camera 40 has no route, so no tally";
    }
    void bad_tallies() {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, error);
        RemoteFixture f;
        QVERIFY(f.bound);
        // Only cameras 1-8 have routes.
        Settings settings = f.station.settings;
        settings.StringNum[0] = QStringLiteral("1-8");
        f.station.UseSettings(settings);
        HttpClient http;
        const HttpAnswer answer = http.Post(f.Url("tally"), body, f.token);
        QCOMPARE(answer.status, status);
        QCOMPARE(answer.body.value(QStringLiteral("error")).toString(), error);
        QVERIFY(f.station.Ledger().Moving().empty());
    }
};

QTEST_MAIN(TestTallyRemote)
#include "test_tally_remote.moc"
