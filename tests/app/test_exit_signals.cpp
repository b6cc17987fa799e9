// Every way out stops the cameras: the real keypad program, on settings that send camera 1 to a
// UDP listener on loopback, is driven through its remote control (a press held for 10 s), then
// sent SIGTERM, SIGINT or SIGHUP; the stop must reach the listener before the program ends, and
// the program must end by itself, as Escape ends it. Frames as the Pelco D Protocol Manual lays
// them out: FF, address, command 1, command 2, data 1, data 2, the sum of the five before it.
#include <csignal>

#include "remote/remote_fixture.h"
#include "support/keypad_program.h"

namespace {

const QByteArray kStop1 = QByteArray::fromHex("ff010000000001");

}  // namespace

class TestExitSignals : public QObject {
    Q_OBJECT

private slots:
    void a_signal_stops_the_camera_first_data() {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGHUP") << SIGHUP;
    }
    void a_signal_stops_the_camera_first() {
        QFETCH(int, signal);
        UdpListener camera;
        const quint16 camera_port = camera.BindFreePort();
        QVERIFY(camera_port != 0);
        KeypadProgram program(FreeUdpPort(), camera_port);
        QVERIFY(program.Start());
        QProcess& keypad = program.Process();

        // Pressed once the keypad has opened its links (until then the press is 503).
        HttpClient http;
        const QUrl press(
            QStringLiteral("http://127.0.0.1:%1/api/v1/press").arg(program.RemotePort()));
        const QByteArray body = R"({"camera": 1, "motion": "right", "hold_ms": 10000})";
        QVERIFY(QTest::qWaitFor(
            [&] {
                return !program.Token().isEmpty() &&
                       http.Post(press, body, program.Token()).status == 200;
            },
            20000));
        QTRY_VERIFY(!camera.Received().isEmpty());
        QVERIFY(camera.Received().back() != kStop1);

        QCOMPARE(::kill(static_cast<pid_t>(keypad.processId()), signal), 0);
        QVERIFY(keypad.waitForFinished(10000));
        QCOMPARE(keypad.exitStatus(), QProcess::NormalExit);
        QCOMPARE(keypad.exitCode(), 0);
        QTRY_COMPARE(camera.Received().back(), kStop1);
        // The opacity is kept for the next start, as Escape keeps it.
        QFile settings(program.Folder() + "/Ostrevan/Talvero.conf");
        QVERIFY(settings.open(QIODevice::ReadOnly));
        QVERIFY(settings.readAll().contains("Hue=255"));
    }
};

QTEST_GUILESS_MAIN(TestExitSignals)
#include "test_exit_signals.moc"
