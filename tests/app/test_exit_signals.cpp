// Every way out stops the cameras: the real keypad program, on settings that send camera 1 to a
// UDP listener on loopback, is driven through its remote control (a press held for 10 s), then
// sent SIGTERM, SIGINT or SIGHUP; the stop must reach the listener before the program ends, and
// the program must end by itself, as Escape ends it. Frames as the Pelco D Protocol Manual lays
// them out: FF, address, command 1, command 2, data 1, data 2, the sum of the five before it.
#include <csignal>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>

#include "remote/remote_fixture.h"

namespace {

const QByteArray kStop1 = QByteArray::fromHex("ff010000000001");

quint16 FreeTcpPort() {
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : quint16{0};
}

// A complete loopback settings file (so that no notice holds the start), camera 1 on a row of
// its own to the camera's port, and the remote control on.
void WriteSettings(const QString& folder, quint16 keypad_port, quint16 camera_port,
                   quint16 remote_port) {
    QDir().mkpath(folder + "/Ostrevan");
    QFile file(folder + "/Ostrevan/Talvero.conf");
    file.open(QIODevice::WriteOnly);
    QByteArray text = "[Settings]\nIPMask=255.255.255.0\nIPPort=" + QByteArray::number(keypad_port) +
                      "\nIPAddress=127.0.0.1\nStringNum=1-64\n";
    for (int n = 2; n <= 8; ++n) {
        text += "IPAddress" + QByteArray::number(n) + "=127.0.0.1\nStringNum" +
                QByteArray::number(n) + "=\n";
    }
    text += "BaudRate=2400\nProtocol=0\nComPort=1\nFlagCom=0\nFlagLan=1\nHue=255\nLeft=40\n"
            "Top=40\n[Cameras]\n1=pelco-d udp 127.0.0.1:" +
            QByteArray::number(camera_port) + "\n[RemoteControl]\nEnabled=true\nPort=" +
            QByteArray::number(remote_port) + "\nAllInterfaces=false\n";
    file.write(text);
}

QString TokenIn(const QString& folder) {
    QFile file(folder + "/Ostrevan/Talvero-remote-token");
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).trimmed()
                                          : QString();
}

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
        QTemporaryDir config;
        UdpListener camera;
        const quint16 camera_port = FreeUdpPort();
        QVERIFY(camera.Bind(QStringLiteral("127.0.0.1"), camera_port));
        const quint16 remote_port = FreeTcpPort();
        WriteSettings(config.path(), FreeUdpPort(), camera_port, remote_port);

        QProcess keypad;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_CONFIG_HOME", config.path());
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("SDL_VIDEODRIVER", "dummy");
        keypad.setProcessEnvironment(environment);
        keypad.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        keypad.start(QStringLiteral(TALVERO_PROGRAM), {});
        QVERIFY(keypad.waitForStarted(5000));

        // Pressed once the keypad has opened its links (until then the press is 503).
        HttpClient http;
        const QUrl press(QStringLiteral("http://127.0.0.1:%1/api/v1/press").arg(remote_port));
        const QByteArray body = R"({"camera": 1, "motion": "right", "hold_ms": 10000})";
        QVERIFY(QTest::qWaitFor(
            [&] {
                return !TokenIn(config.path()).isEmpty() &&
                       http.Post(press, body, TokenIn(config.path())).status == 200;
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
        QFile settings(config.path() + "/Ostrevan/Talvero.conf");
        QVERIFY(settings.open(QIODevice::ReadOnly));
        QVERIFY(settings.readAll().contains("Hue=255"));
    }
};

QTEST_GUILESS_MAIN(TestExitSignals)
#include "test_exit_signals.moc"
