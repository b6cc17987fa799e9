// VISCA cameras beside the keypad's Pelco ones, end to end: a camera row sends the offscreen
// keypad's presses to a virtual VISCA camera over VISCA over IP (real UDP on loopback), as
// plain VISCA on the serial line (a real pseudo-terminal) or as plain VISCA on a TCP connection
// (real TCP on loopback); what the operator does is what the
// camera does, and the camera answers every message. The cameras run on a clock the test moves.
#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include "keypad/keypad_ids.h"
#include "keypad/keypad_window.h"
#include "station.h"
#include "support/loopback_station.h"
#include "support/loopback_udp.h"
#include "support/recording_links.h"
#include "virtual_cameras.h"
#include "widgets/icon_button.h"
#include "wire/frame_description.h"

namespace {

constexpr int kWaitMs = 10000;
constexpr int kCamera = 3;

// How camera 3 is reached.
enum class Way { OverIp, Serial, Tcp };

Protocol ProtocolOf(Way way) {
    return way == Way::OverIp ? Protocol::ViscaOverIp : Protocol::Visca;
}

quint16 FreeTcpPort() {
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost) ? probe.serverPort() : 0;
}

CameraOptions CameraLineFor(Way way, quint16 port) {
    CameraOptions options;
    options.protocol.protocols = Protocols::Only(ProtocolOf(way));
    if (way == Way::Tcp) {
        options.line = CameraOptions::Line::Tcp;
        options.tcp_address = QHostAddress::LocalHost;
        options.tcp_port = port;
        options.addresses = QStringLiteral("1-7");
    } else if (way == Way::OverIp) {
        options.line = CameraOptions::Line::Udp;
        options.udp_address = QHostAddress::LocalHost;
        options.udp_port = port;
        options.addresses = QStringLiteral("1");  // over IP the camera is always 1
    } else {
        options.line = CameraOptions::Line::Pty;
        options.addresses = QStringLiteral("1-7");
    }
    return options;
}

// Camera 3 of the keypad is a VISCA camera: over IP at the cameras' port, the third of a chain
// on the serial line, or the third camera at a TCP port. Every other camera goes to loopback as
// the links say.
struct Desk {
    explicit Desk(Way way)
        : port(way == Way::Tcp ? FreeTcpPort() : FreeUdpPort()),
          cameras(CameraLineFor(way, port), [this] { return seconds; }) {
        Settings settings = DefaultSettings();
        settings.ComDevice = cameras.Line().DevicePath();
        settings.BaudRate = 9600;
        settings.FlagCom = way == Way::Serial ? 1 : 0;
        settings.FlagLan = way == Way::Serial ? 0 : 1;
        const Endpoint loopback{QStringLiteral("127.0.0.1"), port, {}};
        switch (way) {
            case Way::Serial:
                settings.CameraRows[kCamera] = {Protocol::Visca, TransportKind::Serial};
                break;
            case Way::OverIp:
                settings.CameraRows[kCamera] = {Protocol::ViscaOverIp, TransportKind::Udp,
                                                loopback};
                break;
            case Way::Tcp:
                settings.CameraRows[kCamera] = {Protocol::Visca, TransportKind::Tcp, loopback};
                break;
        }
        // These tests count every answer: the keypad does not ask where the camera points.
        settings.CameraRows[kCamera].poll = false;
        station.UseSettings(settings);
        if (way != Way::Serial) {
            RouteToLoopback(station, FreeUdpPort());
        }
        station.SelectDevice(kCamera);
        station.PaceCameraAnswers();
        station.WatchWire([this](const WireEvent& event) {
            if (event.direction == WireDirection::Received) {
                heard << FrameToHex(event.frame);
            }
            if (event.direction == WireDirection::Sent) {
                sent << FrameToHex(event.frame);
            }
        });
        keypad = std::make_unique<KeypadWindow>(station, store);
        QObject::connect(keypad.get(), &KeypadWindow::LinksOpened, [this] { links_open = true; });
        keypad->show();
    }
    // The camera as it stands now: the cameras are moved on to the present first.
    const CameraModel& Camera() {
        cameras.Bus().Tick();
        return *cameras.Bus().Camera(wire_address);
    }
    IconButton* Key(int id) { return FindControl<IconButton>(*keypad, id); }

    double seconds = 0.0;
    quint16 port;
    int wire_address = 1;
    VirtualCameras cameras;
    QTemporaryDir dir;
    SettingsStore store{dir.filePath("Talvero.conf")};
    EventLog log;
    RecordingMessages messages{log};
    RecordingPause pause{log};
    Station station{messages, pause};
    std::unique_ptr<KeypadWindow> keypad;
    bool links_open = false;
    // What the keypad heard back and sent, as the wire log shows it.
    QStringList heard;
    QStringList sent;
};

}  // namespace

class TestViscaCameraWithKeypad : public QObject {
    Q_OBJECT

private slots:
    // Left held for a moment turns the camera left; the release stops it, and it stays where it
    // stopped. Every message the camera acted on was answered.
    void left_held_and_released_turns_the_camera_and_stops_it_data() {
        QTest::addColumn<int>("way");
        QTest::newRow("VISCA over IP") << int(Way::OverIp);
        QTest::newRow("VISCA on the serial line") << int(Way::Serial);
        QTest::newRow("VISCA over TCP") << int(Way::Tcp);
    }
    void left_held_and_released_turns_the_camera_and_stops_it() {
        QFETCH(int, way);
        Desk desk(static_cast<Way>(way));
        if (way != int(Way::OverIp)) {
            desk.wire_address = kCamera;
        }
        QVERIFY(desk.cameras.Error().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(desk.links_open, kWaitMs);
        QSignalSpy answered(&desk.cameras.Bus(), &CameraBus::Answered);
        const int resets = way == int(Way::OverIp) ? 1 : 0;
        QTest::mousePress(desk.Key(keypad_ids::kLeft), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(desk.Camera().Moving(), QStringLiteral("left"), kWaitMs);
        if (way != int(Way::Serial)) {
            // Over the network each of the press's three messages goes once the one before is
            // answered: all are, before the release, however slowly the build runs (a release
            // before that drops the ones still queued, as on the serial line below).
            QTRY_VERIFY_WITH_TIMEOUT(answered.size() >= 2 * 3 + resets, kWaitMs);
        }
        desk.seconds += 0.3;
        QTest::mouseRelease(desk.Key(keypad_ids::kLeft), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(desk.Camera().Moving(), QStringLiteral("none"), kWaitMs);
        const double pan = desk.Camera().Pose().pan;
        QVERIFY2(pan > 360.0 - 0.3 * 60.0 && pan < 360.0, qPrintable(QString::number(pan)));
        desk.seconds += 0.2;
        QCOMPARE(desk.Camera().Pose().pan, pan);

        // Press and release are three messages each (pan-tilt, zoom, focus), each acknowledged
        // and completed; over IP the sequence reset before them is acknowledged too. The release
        // comes as soon as the camera turns: on the serial line, whose writer still holds the
        // press's zoom and focus messages then, the stop takes them out of its queue.
        QTRY_VERIFY_WITH_TIMEOUT(answered.size() >= 2 * 4 + resets, kWaitMs);
        QTest::qWait(100);
        const int messages = static_cast<int>(answered.size() - resets) / 2;
        QVERIFY2(way == int(Way::Serial) ? messages >= 4 && messages <= 6 : messages == 6,
                 qPrintable(QString::number(messages)));
        QCOMPARE(answered.size(), 2 * messages + resets);
        QCOMPARE(desk.log.events.filter(QStringLiteral("error")), QStringList{});
        if (way == int(Way::OverIp)) {
            // The keypad heard every answer, each behind the header with the number it answers
            // (SRG-300H command list: reply type 01 11), and sent each message after the answer
            // to the one before: all six went, numbered 1 to 6.
            QTRY_COMPARE_WITH_TIMEOUT(desk.heard.size(), 2 * messages + resets, kWaitMs);
            QCOMPARE(desk.heard.front(), QStringLiteral("02 01 00 01 00 00 00 00 01"));
            QCOMPARE(desk.heard.last(), QStringLiteral("01 11 00 03 00 00 00 06 90 51 FF"));
        }
        if (way == int(Way::Serial)) {
            // The chain was numbered and its buffers emptied once the line opened (EVI-D70
            // command list: AddressSet 88 30 01 FF, IF_Clear 88 01 00 01 FF, both broadcast), and
            // the keypad read camera 3's answers off the line: each message went after the
            // answer to the one before, with no camera said to be silent.
            QCOMPARE(desk.sent.mid(0, 2), (QStringList{"88 30 01 FF", "88 01 00 01 FF"}));
            QTRY_COMPARE_WITH_TIMEOUT(
                desk.heard.filter(QRegularExpression(QStringLiteral("^B0 [45]. FF$"))).size(),
                qsizetype{2} * messages, kWaitMs);
        }
        if (way == int(Way::Tcp)) {
            // Every answer came back on the connection and was read as a message of camera 3,
            // whose replies come from (3 + 8)0 = B0 (EVI-D70 command list: ACK z0 4y FF,
            // completion z0 5y FF).
            const qsizetype answers = qsizetype{2} * messages;
            QTRY_COMPARE_WITH_TIMEOUT(desk.heard.size(), answers, kWaitMs);
            QCOMPARE(desk.heard.filter(QRegularExpression(QStringLiteral("^B0 [45]. FF$"))).size(),
                     answers);
            QCOMPARE(desk.heard.last().left(4), QStringLiteral("B0 5"));
        }
    }

    // A camera that never answers: the message goes once more, then the keypad says once that
    // the camera does not answer and marks its device field; the release's stop still goes out.
    // The pacing's timers run when the test says.
    void a_silent_camera_is_told_of_once_and_still_hears_the_stop() {
        Desk desk(Way::OverIp);
        UdpListener silent;
        const quint16 silent_port = silent.BindFreePort();
        QVERIFY(silent_port != 0);
        Settings settings = desk.station.settings;
        settings.CameraRows[kCamera].endpoint.port = silent_port;
        desk.station.UseSettings(settings);
        std::vector<std::pair<std::chrono::milliseconds, std::function<void()>>> timers;
        std::chrono::steady_clock::time_point now{};
        desk.station.PaceCameraAnswers(
            [&timers](std::chrono::milliseconds wait, std::function<void()> work) {
                timers.emplace_back(wait, std::move(work));
            },
            [&now] { return now; });
        // Each timer set so far runs as its time comes, the clock moved on to it.
        const auto time_passes = [&timers, &now] {
            auto due = std::move(timers);
            timers.clear();
            const auto start = now;
            for (auto& [wait, work] : due) {
                now = std::max(now, start + wait);
                work();
            }
        };
        QTRY_VERIFY_WITH_TIMEOUT(desk.links_open, kWaitMs);
        auto* field = FindControl<QLineEdit>(*desk.keypad, keypad_ids::kDeviceNumber);

        QTest::mousePress(desk.Key(keypad_ids::kLeft), Qt::LeftButton);
        time_passes();  // sent again
        time_passes();  // given up: said once
        time_passes();
        time_passes();
        QCOMPARE(desk.log.events.filter(QStringLiteral("does not answer")).size(), 1);
        QVERIFY(field->toolTip().contains(QStringLiteral("does not answer")));
        QTest::mouseRelease(desk.Key(keypad_ids::kLeft), Qt::LeftButton);
        QVERIFY(SendEndMarker(QHostAddress::LocalHost, silent_port));
        // Sony SRG-300H: the RESET first; EVI-D70: the pan-tilt stop 81 01 06 01 01 01 03 03 FF
        // goes at once, whatever waits.
        QStringList sent;
        for (const QByteArray& datagram : silent.Received()) {
            sent << QString::fromLatin1(datagram.toHex(' ').toUpper());
        }
        QCOMPARE(sent.front(), QStringLiteral("02 00 00 01 00 00 00 00 01"));
        QVERIFY(std::any_of(sent.begin(), sent.end(), [](const QString& datagram) {
            return datagram.endsWith(QStringLiteral("81 01 06 01 01 01 03 03 FF"));
        }));
        QCOMPARE(desk.log.events.filter(QStringLiteral("does not answer")).size(), 1);
    }

    // AUX has no VISCA form: the keypad says so instead of sending anything.
    void a_command_visca_lacks_is_refused_with_a_notice() {
        Desk desk(Way::OverIp);
        QTRY_VERIFY_WITH_TIMEOUT(desk.links_open, kWaitMs);
        QSignalSpy heard(&desk.cameras.Bus(), &CameraBus::Answered);
        desk.station.keypad.aux_selection_index = 1;
        desk.station.Commands().SendAuxOn();
        QCOMPARE(desk.log.events.filter(QStringLiteral("no such command")).size(), 1);
        QVERIFY(SendEndMarker(QHostAddress::LocalHost, desk.port));
        QTest::qWait(0);
        QCOMPARE(heard.size(), 0);
    }
};

QTEST_MAIN(TestViscaCameraWithKeypad)
#include "test_visca_camera_with_keypad.moc"
