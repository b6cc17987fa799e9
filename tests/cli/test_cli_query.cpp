// talvero-cli query against the virtual cameras, on loopback UDP and on a pseudo-terminal: the
// tool moves the camera with send, then asks it where it points. The cameras run on a clock the
// test moves, so the pan they hold is known to the hundredth.
#include <cmath>

#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QTest>
#include <QUdpSocket>

#include "support/cli_run.h"
#include "support/frame_hex.h"
#include "support/loopback_udp.h"
#include "virtual_cameras.h"

namespace {

constexpr int kWaitMs = 10000;

// How the camera is reached.
enum class Way { PelcoDOverUdp, PelcoDOnPty, ViscaOverIp };

// A camera line of the way, and the tool's options that reach camera `camera` on it.
struct Line {
    Line(Way way, bool mute)
        : port(FreeUdpPort()), cameras(OptionsFor(way, mute), [this] { return seconds; }) {
        const bool over_ip = way == Way::ViscaOverIp;
        // Over IP the camera is always 1.
        camera = over_ip ? 1 : 3;
        link = way == Way::PelcoDOnPty
                   ? QStringList{"--serial", cameras.Line().DevicePath()}
                   : QStringList{"--udp", QStringLiteral("127.0.0.1:%1").arg(port)};
        link << "--address" << QString::number(camera);
        if (over_ip) {
            link << "--protocol"
                 << "visca-ip";
        }
    }
    CameraOptions OptionsFor(Way way, bool mute) const {
        CameraOptions options;
        options.mute = mute;
        options.protocol.protocols =
            Protocols::Only(way == Way::ViscaOverIp ? Protocol::ViscaOverIp : Protocol::PelcoD);
        options.addresses = way == Way::ViscaOverIp ? QStringLiteral("1") : QStringLiteral("1-7");
        if (way != Way::PelcoDOnPty) {
            options.line = CameraOptions::Line::Udp;
            options.udp_address = QHostAddress::LocalHost;
            options.udp_port = port;
        }
        return options;
    }
    const CameraModel& Camera() {
        cameras.Bus().Tick();
        return *cameras.Bus().Camera(camera);
    }
    // Sends the command with the tool and waits until the camera acted on it.
    bool Send(const QString& command, bool moves) {
        if (Run(QStringList{"send"} + link + QStringList{"--speed", "100", command}).exit_code !=
            0) {
            return false;
        }
        return QTest::qWaitFor([&] { return (Camera().Moving() != "none") == moves; }, kWaitMs);
    }

    double seconds = 0.0;
    quint16 port;
    VirtualCameras cameras;
    int camera = 0;
    QStringList link;
};

void AddWays() {
    QTest::addColumn<int>("way");
    // Pelco-D tells hundredths of a degree; VISCA steps of 0.075°, rounded to the nearest: half
    // a step, and the hundredths the tool prints.
    QTest::addColumn<double>("tolerance");
    QTest::newRow("Pelco-D over UDP") << int(Way::PelcoDOverUdp) << 0.01;
    QTest::newRow("Pelco-D on a pty") << int(Way::PelcoDOnPty) << 0.01;
    QTest::newRow("VISCA over IP") << int(Way::ViscaOverIp) << 0.0375 + 0.005;
}

// The wire address and command first, then the value's two bytes: a Pelco-D answer frame with
// its checksum, for the camera stand-in below.
QByteArray PelcoAnswer(int address, int command, int value) {
    QByteArray frame;
    frame.append(char(0xFF)).append(char(address)).append(char(0)).append(char(command));
    frame.append(char(value >> 8)).append(char(value & 0xFF));
    int sum = 0;
    for (qsizetype i = 1; i < frame.size(); ++i) {
        sum += static_cast<std::uint8_t>(frame[i]);
    }
    return frame.append(char(sum & 0xFF));
}

}  // namespace

class TestCliQuery : public QObject {
    Q_OBJECT

private slots:
    // After a move to the right the tool prints the pan the camera holds, and its tilt and zoom.
    void prints_where_the_camera_points_data() { AddWays(); }
    void prints_where_the_camera_points() {
        QFETCH(int, way);
        QFETCH(double, tolerance);
        Line line(static_cast<Way>(way), false);
        QVERIFY2(line.cameras.Error().isEmpty(), qPrintable(line.cameras.Error()));
        QVERIFY(line.Send("right", true));
        line.seconds += 0.7;
        QVERIFY(line.Send("stop", false));
        const double pan = std::remainder(line.Camera().Pose().pan, 360.0);
        QVERIFY2(pan > 5.0, qPrintable(QString::number(pan)));

        const CliRun run = Run(QStringList{"query"} + line.link);

        QCOMPARE(run.err, QString());
        QCOMPARE(run.exit_code, 0);
        const QStringList words = run.out.trimmed().split(' ');
        QCOMPARE(words.size(), 6);
        QCOMPARE(words[0], "pan");
        QVERIFY2(std::abs(words[1].toDouble() - pan) <= tolerance + 1e-9,
                 qPrintable(run.out + " camera pan " + QString::number(pan, 'f', 4)));
        QCOMPARE(words[2], "tilt");
        QCOMPARE(words[4], "zoom");
        QVERIFY(run.out.endsWith("%\n"));
    }

    // A camera on a one-way line says nothing: the tool says so and gives up at its time-out.
    void a_mute_camera_gives_1_at_the_time_out_data() { AddWays(); }
    void a_mute_camera_gives_1_at_the_time_out() {
        QFETCH(int, way);
        Line line(static_cast<Way>(way), true);
        QVERIFY(line.cameras.Error().isEmpty());
        QElapsedTimer timer;
        timer.start();

        const CliRun run = Run(QStringList{"query"} + line.link + QStringList{"--timeout", "0.3"});

        const qint64 elapsed = timer.elapsed();
        QCOMPARE(run.exit_code, 1);
        QCOMPARE(run.out, QString());
        QCOMPARE(run.err, QStringLiteral("talvero-cli: no answer from camera %1 within 0.3 s\n")
                              .arg(line.camera));
        QVERIFY2(elapsed >= 250 && elapsed < 1000, qPrintable(QString::number(elapsed)));
    }

    // Only the camera asked counts: an answer for another address, and one from another port
    // for the right address, are passed over. The stand-in answers the pan query alone; the
    // tool asks tilt and zoom all the same and prints what it was told.
    void answers_from_anyone_else_are_passed_over() {
        QUdpSocket camera;
        QVERIFY(camera.bind(QHostAddress::LocalHost, 0));
        QUdpSocket stranger;
        QVERIFY(stranger.bind(QHostAddress::LocalHost, 0));
        QList<QByteArray> queries;
        QObject::connect(&camera, &QUdpSocket::readyRead, [&] {
            while (camera.hasPendingDatagrams()) {
                const QNetworkDatagram query = camera.receiveDatagram();
                queries << query.data();
                if (query.data() != Wire("FF 03 00 51 00 00 54")) {
                    continue;
                }
                const auto to = [&](QUdpSocket& from, const QByteArray& answer) {
                    from.writeDatagram(answer, query.senderAddress(), query.senderPort());
                };
                to(stranger, PelcoAnswer(3, 0x59, 9999));
                to(camera, PelcoAnswer(2, 0x59, 5555));
                to(camera, PelcoAnswer(3, 0x59, 1234));
            }
        });

        const CliRun run =
            Run({"query", "--udp", QStringLiteral("127.0.0.1:%1").arg(camera.localPort()),
                 "--address", "3", "--timeout", "0.3"});

        QCOMPARE(run.err, QString());
        QCOMPARE(run.exit_code, 0);
        QCOMPARE(run.out, QStringLiteral("pan 12.34\n"));
        // Pan, tilt, zoom: FF 03 00 51/53/55 00 00 and the sum of the five bytes after FF.
        QCOMPARE(queries,
                 Wire({"FF 03 00 51 00 00 54", "FF 03 00 53 00 00 56", "FF 03 00 55 00 00 58"}));
    }

    void bad_arguments_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no link") << QStringList{"query", "--address", "1"}
                                 << "query needs --udp HOST:PORT or --serial DEVICE";
        QTest::newRow("no address")
            << QStringList{"query", "--udp", "127.0.0.1:6000"} << "query needs --address N";
        QTest::newRow("time-out 0")
            << QStringList{"query", "--udp", "127.0.0.1:6000", "--address", "1", "--timeout", "0"}
            << "--timeout takes seconds from 0.001 to 86400, not \"0\"";
        QTest::newRow("a word") << QStringList{"query",     "--udp", "127.0.0.1:6000",
                                               "--address", "1",     "pan"}
                                << "unexpected argument \"pan\"";
    }
    void bad_arguments() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, reason);
        const CliRun run = Run(arguments);
        QCOMPARE(run.exit_code, 2);
        QVERIFY2(run.err.startsWith("talvero-cli: " + reason + "\n"), qPrintable(run.err));
    }
};

QTEST_GUILESS_MAIN(TestCliQuery)
#include "test_cli_query.moc"
