// talvero-camera as integrators run it: --pty and --headless, driven through its link, read as
// JSON lines; its snapshots over HTTP and its cameras' tally lamps lit by a switcher's TSL.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <functional>

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>

#include "support/frame_hex.h"
#include "support/http_get.h"
#include "support/picture_compare.h"

namespace {

// Limit for each wait on the program: for output, for a polled condition, for its exit. A wait
// ends as soon as its condition holds, so the full ten seconds pass only when something has
// failed.
constexpr int kWaitMs = 10000;

// The camera program on a pty whose link is at the given path, headless, reporting every 50 ms.
struct CameraProgram {
    explicit CameraProgram(const QString& link, const QStringList& more = {}) {
        process.start(
            QStringLiteral(CAMERA_PROGRAM),
            QStringList{"--pty", link, "--headless", "--report", "50", "--addresses", "1-2"} +
                more);
    }
    ~CameraProgram() {
        process.terminate();
        process.waitForFinished(kWaitMs);
    }
    // Waits until the program says where it listens.
    bool Listening() {
        while (!said.contains("listening")) {
            if (!process.waitForReadyRead(kWaitMs)) {
                return false;
            }
            said += process.readAllStandardError();
        }
        return true;
    }
    // What it said on standard error after the words given, up to the end of the line.
    QString SaidAfter(const QString& words) const {
        const QRegularExpressionMatch match =
            QRegularExpression(QRegularExpression::escape(words) + QStringLiteral("(\\S+)"))
                .match(QString::fromUtf8(said));
        return match.captured(1);
    }
    // Every JSON object it has written so far.
    QList<QJsonObject> Lines() {
        output += process.readAllStandardOutput();
        QList<QJsonObject> lines;
        for (const QByteArray& line : output.split('\n')) {
            if (!line.isEmpty()) {
                QJsonParseError error{};
                const QJsonDocument document = QJsonDocument::fromJson(line, &error);
                lines << (error.error == QJsonParseError::NoError && document.isObject()
                              ? document.object()
                              : QJsonObject{{"unparsed", QString::fromUtf8(line)}});
            }
        }
        return lines;
    }
    QProcess process;
    QByteArray output;
    QByteArray said;
};

// A port nothing holds now, of the kind given, on loopback (the test's own network namespace has
// nothing else that could take it meanwhile).
quint16 FreePort(QAbstractSocket& socket) {
    socket.bind(QHostAddress::LocalHost, 0);
    const quint16 port = socket.localPort();
    socket.close();
    return port;
}

bool Write(const QString& device, const QByteArray& bytes) {
    // O_NOCTTY keeps the pty from becoming the controlling terminal of the test process.
    const int fd = ::open(QFile::encodeName(device).constData(), O_WRONLY | O_NOCTTY);
    if (fd < 0) {
        return false;
    }
    // A short write counts as a failure, as does -1.
    const bool written = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    ::close(fd);
    return written;
}

// Every line the run printed: frames as they came, reports with the documented fields, camera 1
// turning right and then still past 5 degrees.
void CheckReportedLines(const QList<QJsonObject>& lines) {
    QList<QJsonObject> frames;
    bool turned_right = false;
    bool stopped_after = false;
    for (const QJsonObject& line : lines) {
        QVERIFY2(!line.contains("unparsed"), qPrintable(line["unparsed"].toString()));
        QVERIFY(line["t"].isDouble());
        QVERIFY(line["address"].isDouble());
        if (line.contains("frame")) {
            // QJsonObject gives its keys sorted, so the expected list is alphabetical. The match
            // is exact: a field added to the output fails here until it is listed.
            QCOMPARE(line.keys(), QStringList({"address", "decoded", "frame", "t"}));
            frames << line;
            continue;
        }
        QCOMPARE(line.keys(), QStringList({"address", "aux", "bad_checksums", "focus", "iris",
                                           "menu", "mode", "moving", "pan", "t", "tilt", "zoom"}));
        QVERIFY(line["aux"].isArray());
        // None of the frames sent touches the iris, so it holds one value throughout.
        QCOMPARE(line["iris"].toDouble(), 0.5);
        QVERIFY(line["menu"].isBool());
        QCOMPARE(line["mode"].toString(), QStringLiteral("idle"));
        if (line["address"].toInt() == 1 && line["moving"] == QStringLiteral("right")) {
            turned_right = true;
        }
        // The right turn must have been seen first. A report of a still camera from before the
        // turn does not count.
        if (turned_right && line["moving"] == QStringLiteral("none") &&
            line["pan"].toDouble() > 5.0) {
            stopped_after = true;
        }
    }
    // One right turn, a stop for each camera, one focus far and the last good stop make five. The
    // stop with the bad checksum yields no frame line.
    QCOMPARE(frames.size(), 5);
    QVERIFY(turned_right);
    QVERIFY(stopped_after);
    QCOMPARE(frames.first()["frame"].toString(), QStringLiteral("FF 01 00 02 3F 00 42"));
    QCOMPARE(frames.first()["decoded"].toString(),
             QStringLiteral("address 1: pan right, pan speed 63"));
    // Index 2 is the second stop of the double write, after the right turn (0) and camera 1's stop
    // (1).
    QCOMPARE(frames[2]["address"].toInt(), 2);
}

}  // namespace

class TestCameraProgram : public QObject {
    Q_OBJECT

private slots:
    void headless_lines_are_json_with_the_documented_fields() {
        QTemporaryDir dir;
        const QString link = dir.filePath(QStringLiteral("cam.link"));
        // A link an earlier run left behind, pointing nowhere, is replaced.
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("gone")), link));
        {
            // The inner block ends the program before the link is checked for the last time.
            CameraProgram camera(link);
            QVERIFY(camera.Listening());
            QVERIFY(QFileInfo(link).isSymLink());
            // isSymLink() was true of the stale link too; exists() follows the link, so it shows
            // that the target is now real.
            QVERIFY(QFileInfo(link).exists());

            // Each step waits until a report shows the camera where the step brought it.
            const auto reported = [&camera](const std::function<bool(const QJsonObject&)>& is) {
                const QList<QJsonObject> lines = camera.Lines();
                return std::any_of(lines.begin(), lines.end(), [&](const QJsonObject& line) {
                    // Frame lines carry an address but no state, so they are passed over.
                    return line["address"].toInt() == 1 && !line.contains("frame") && is(line);
                });
            };
            const auto past_5_degrees = [](const QJsonObject& line) {
                return line["pan"].toDouble() > 5.0;
            };
            QVERIFY(Write(link, Wire("FF 01 00 02 3F 00 42")));  // camera 1: right, 60°/s
            QTRY_VERIFY_WITH_TIMEOUT(reported([&](const QJsonObject& line) {
                                         return line["moving"] == QStringLiteral("right") &&
                                                past_5_degrees(line);
                                     }),
                                     kWaitMs);
            QVERIFY(Write(link, Wire("FF 01 00 00 00 00 01 FF 02 00 00 00 00 02")));
            QTRY_VERIFY_WITH_TIMEOUT(reported([&](const QJsonObject& line) {
                                         // Reports from before the turn also say "none", at pan 0.
                                         // The angle tells the stop from the start.
                                         return line["moving"] == QStringLiteral("none") &&
                                                past_5_degrees(line);
                                     }),
                                     kWaitMs);
            // Focus far for a while, a stop with a bad checksum (it should end in 01), a stop.
            QVERIFY(Write(link, Wire("FF 01 00 80 00 00 81")));
            QTRY_VERIFY_WITH_TIMEOUT(
                reported([](const QJsonObject& line) { return line["focus"].toDouble() > 0.55; }),
                kWaitMs);
            QVERIFY(Write(link, Wire("FF 01 00 00 00 00 02 FF 01 00 00 00 00 01")));
            const auto focused_and_counted = [&camera] {
                for (const QJsonObject& line : camera.Lines()) {
                    // All of this must hold in one report: the count shows that the bad stop was
                    // read, the focus that its earlier travel was kept.
                    if (line["address"].toInt() == 1 && line["focus"].toDouble() > 0.55 &&
                        line["moving"] == QStringLiteral("none") &&
                        line["bad_checksums"].toInt() == 1) {
                        return true;
                    }
                }
                return false;
            };
            QTRY_VERIFY_WITH_TIMEOUT(focused_and_counted(), kWaitMs);

            CheckReportedLines(camera.Lines());
            // A failed QVERIFY or QCOMPARE in the helper returns only from the helper, so the
            // failure has to be picked up here.
            if (QTest::currentTestFailed()) {
                return;
            }
        }
        // Ended by SIGTERM: the link is gone.
        QVERIFY(!QFileInfo(link).isSymLink());
    }

    // Snapshots: a JPEG (SOI FF D8, EOI FF D9) of the camera's view, the same picture while it
    // stands still and another once it turned, 404 for an address with no camera. Tally: a TSL
    // 3.1 datagram worked by hand from the published layout (header 0x80 + display address,
    // control with tally 1 in bit 0, 16 characters of text) lights camera 2's lamp "program" and
    // leaves camera 1's out.
    void snapshots_and_tally_lamps() {
        QTemporaryDir dir;
        const QString link = dir.filePath(QStringLiteral("cam.link"));
        QTcpSocket http;
        QUdpSocket tally;
        const quint16 tally_port = FreePort(tally);
        const auto on_loopback = [](quint16 port) {
            return QStringLiteral("127.0.0.1:%1").arg(port);
        };
        CameraProgram camera(link, {"--http-listen", on_loopback(FreePort(http)), "--tally-listen",
                                    on_loopback(tally_port), "--tally-protocol", "tsl3-udp"});
        QVERIFY(camera.Listening());
        const QString url = camera.SaidAfter(QStringLiteral("snapshots at "));
        QVERIFY2(url.endsWith(QLatin1String("/snapshot.jpg?address=1")), qPrintable(url));
        const HttpGot first = HttpGet(url);
        QCOMPARE(first.status, 200);
        QCOMPARE(first.type, QByteArray("image/jpeg"));
        QVERIFY(first.body.startsWith("\xFF\xD8") && first.body.endsWith("\xFF\xD9"));
        const QImage still = QImage::fromData(first.body, "JPG");
        QCOMPARE(still.size(), QSize(640, 360));
        QVERIFY(DifferingShare(QImage::fromData(HttpGet(url).body, "JPG"), still) < 0.01);
        QCOMPARE(HttpGet(QString(url).replace("address=1", "address=9")).status, 404);
        QVERIFY(Write(link, Wire("FF 01 00 02 3F 00 42")));
        QTRY_VERIFY_WITH_TIMEOUT(
            DifferingShare(QImage::fromData(HttpGet(url).body, "JPG"), still) > 0.1, kWaitMs);

        QCOMPARE(camera.SaidAfter(QStringLiteral("tally on port ")).toUShort(), tally_port);
        QByteArray tsl31("\x82\x01", 2);
        tsl31 += QByteArray("CAM 2").leftJustified(16, ' ');
        QUdpSocket sender;
        QCOMPARE(sender.writeDatagram(tsl31, QHostAddress::LocalHost, tally_port), 18);
        const auto lamp = [&camera](int address) {
            QString last;
            for (const QJsonObject& line : camera.Lines()) {
                if (line["address"].toInt() == address && line.contains("tally")) {
                    last = line["tally"].toString();
                }
            }
            return last;
        };
        QTRY_COMPARE_WITH_TIMEOUT(lamp(2), QStringLiteral("program"), kWaitMs);
        QCOMPARE(lamp(1), QStringLiteral("none"));
    }

    void bad_arguments_exit_2_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("no line") << QStringList{"--headless"};
        QTest::newRow("two lines") << QStringList{"--pty", "a", "--udp-listen", "6000"};
        QTest::newRow("udp and tcp") << QStringList{"--udp-listen", "6000", "--tcp-listen", "5678"};
        QTest::newRow("tcp port 0") << QStringList{"--tcp-listen", "127.0.0.1:0"};
        QTest::newRow("baud without serial") << QStringList{"--pty", "a", "--baud", "9600"};
        QTest::newRow("no camera") << QStringList{"--pty", "a", "--addresses", "0"};
        QTest::newRow("a list that does not read as written")
            << QStringList{"--pty", "a", "--addresses", "1-8,256"};
        QTest::newRow("unknown protocol") << QStringList{"--pty", "a", "--protocol", "q"};
        QTest::newRow("base 256") << QStringList{"--pty", "a", "--pelco-p-base", "256"};
        QTest::newRow("tally protocol without a port")
            << QStringList{"--pty", "a", "--tally-protocol", "tsl5-tcp"};
        QTest::newRow("tally protocol off")
            << QStringList{"--pty", "a", "--tally-listen", "8900", "--tally-protocol", "off"};
        QTest::newRow("snapshots on no port") << QStringList{"--pty", "a", "--http-listen", "x"};
    }
    void bad_arguments_exit_2() {
        QFETCH(QStringList, arguments);
        QProcess camera;
        camera.start(QStringLiteral(CAMERA_PROGRAM), arguments);
        QVERIFY(camera.waitForFinished(kWaitMs));
        QCOMPARE(camera.exitCode(), 2);
        QVERIFY(camera.readAllStandardError().contains("Usage:"));
    }
};

// Runs on a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestCameraProgram)
#include "test_camera_program.moc"
