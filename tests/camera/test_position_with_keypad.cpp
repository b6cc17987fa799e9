// Where the camera points, end to end: the offscreen keypad asks a virtual Pelco-D dome on a
// pseudo-terminal (the serial line) or at a loopback UDP port (a camera row) and shows what it
// answers under the keys. The cameras run on a clock the test moves, and the keypad's timers run
// when the test says.
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "keypad/keypad_ids.h"
#include "keypad/keypad_window.h"
#include "station.h"
#include "support/loopback_station.h"
#include "support/loopback_udp.h"
#include "support/recording_links.h"
#include "virtual_cameras.h"
#include "widgets/icon_button.h"

namespace {

constexpr int kWaitMs = 10000;
constexpr int kCamera = 3;

enum class Way { Serial, Udp };

CameraOptions CameraLineFor(Way way, quint16 port, bool mute) {
    CameraOptions options;
    options.protocol.protocols = Protocols::Only(Protocol::PelcoD);
    options.addresses = QStringLiteral("1-7");
    options.mute = mute;
    if (way == Way::Udp) {
        options.line = CameraOptions::Line::Udp;
        options.udp_address = QHostAddress::LocalHost;
        options.udp_port = port;
    }
    return options;
}

struct Desk {
    Desk(Way way, bool mute = false)
        : port(FreeUdpPort()), cameras(CameraLineFor(way, port, mute), [this] { return seconds; }) {
        Settings settings = DefaultSettings();
        settings.ComDevice = cameras.Line().DevicePath();
        settings.BaudRate = 9600;
        settings.FlagCom = way == Way::Serial ? 1 : 0;
        settings.FlagLan = way == Way::Serial ? 0 : 1;
        if (way == Way::Udp) {
            settings.CameraRows[kCamera] = {
                Protocol::PelcoD, TransportKind::Udp, {QStringLiteral("127.0.0.1"), port, {}}};
        }
        station.UseSettings(settings);
        if (way == Way::Udp) {
            RouteToLoopback(station, FreeUdpPort());
        }
        station.SelectDevice(kCamera);
        // A query that yields to the operator's frame waits a moment on a real timer; the
        // periods and the answers' times pass when the test says.
        station.PaceCameraAnswers(
            [this](std::chrono::milliseconds wait, std::function<void()> work) {
                if (wait < PositionWatch::kAnswerTime) {
                    QTimer::singleShot(wait, keypad.get(), std::move(work));
                } else {
                    timers.push_back(std::move(work));
                }
            });
        station.WatchWire([this](const WireEvent& event) {
            if (event.direction == WireDirection::Sent && event.frame.size() == 7 &&
                event.frame[3] == 0x51) {
                ++pan_queries_of[event.frame[1]];
                if (event.frame[1] == kCamera) {
                    ++pan_queries;
                }
            }
        });
        keypad = std::make_unique<KeypadWindow>(station, store);
        QObject::connect(keypad.get(), &KeypadWindow::LinksOpened, [this] { links_open = true; });
        keypad->show();
    }
    // The work due runs: a period, or an answer's time, has passed. What came back on the links
    // meanwhile is read first.
    void TimePasses() {
        QTest::qWait(50);
        std::vector<std::function<void()>> due;
        due.swap(timers);
        for (const auto& work : due) {
            work();
        }
    }
    const CameraModel& Camera(int camera = kCamera) {
        cameras.Bus().Tick();
        return *cameras.Bus().Camera(camera);
    }
    IconButton* Key(int id) { return FindControl<IconButton>(*keypad, id); }
    QString Line() const { return FindControl<QLabel>(*keypad, keypad_ids::kPosition)->text(); }
    // The pan the keypad shows, or nothing.
    std::optional<double> ShownPan() const {
        const QString line = Line();
        if (!line.startsWith(QStringLiteral("P "))) {
            return std::nullopt;
        }
        return line.mid(2, line.indexOf(QChar(0x00B0)) - 2).toDouble();
    }
    void Hold(int key, double seconds_held, int camera = kCamera) {
        QTest::mousePress(Key(key), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(Camera(camera).Moving() != QStringLiteral("none"), kWaitMs);
        seconds += seconds_held;
        QTest::mouseRelease(Key(key), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(Camera(camera).Moving(), QStringLiteral("none"), kWaitMs);
    }

    double seconds = 0.0;
    quint16 port;
    VirtualCameras cameras;
    QTemporaryDir dir;
    SettingsStore store{dir.filePath("Talvero.conf")};
    EventLog log;
    RecordingMessages messages{log};
    RecordingPause pause{log};
    Station station{messages, pause};
    std::vector<std::function<void()>> timers;
    int pan_queries = 0;
    std::map<int, int> pan_queries_of;
    std::unique_ptr<KeypadWindow> keypad;
    bool links_open = false;
};

}  // namespace

class TestPositionWithKeypad : public QObject {
    Q_OBJECT

private slots:
    void ways_data() {
        QTest::addColumn<int>("way");
        QTest::newRow("serial line") << int(Way::Serial);
        QTest::newRow("UDP camera row") << int(Way::Udp);
    }

    // After a held Right the keypad shows the pan the camera has, within a degree; nothing is
    // shown before the camera answered.
    void a_held_right_shows_the_cameras_pan_data() { ways_data(); }
    void a_held_right_shows_the_cameras_pan() {
        QFETCH(int, way);
        Desk desk(static_cast<Way>(way));
        QVERIFY(desk.cameras.Error().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(desk.links_open, kWaitMs);
        QCOMPARE(desk.Line(), QString());
        desk.Hold(keypad_ids::kRight, 1.0);
        const double pan = desk.Camera().Pose().pan;
        QVERIFY2(pan > 5.0, qPrintable(QString::number(pan)));
        const auto shows_the_pan = [&desk, pan] {
            return desk.ShownPan() && std::abs(*desk.ShownPan() - pan) < 1.0;
        };
        for (int period = 0; period < 20 && !shows_the_pan(); ++period) {
            desk.TimePasses();
        }
        QVERIFY2(shows_the_pan(), qPrintable(desk.Line()));
        QTRY_VERIFY_WITH_TIMEOUT(desk.Line().contains(QStringLiteral("Z 0%")), kWaitMs);
        QCOMPARE(desk.log.events.filter(QStringLiteral("error")), QStringList{});
    }

    // On the half-duplex serial line nothing is asked while the camera moves, so that the
    // release's stop never waits behind a query and its answer; the asking resumes after it.
    void the_serial_line_is_not_asked_while_a_key_is_held() {
        Desk desk(Way::Serial);
        QTRY_VERIFY_WITH_TIMEOUT(desk.links_open, kWaitMs);
        QTest::mousePress(desk.Key(keypad_ids::kRight), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(desk.Camera().Moving() != QStringLiteral("none"), kWaitMs);
        for (int period = 0; period < 3; ++period) {
            desk.TimePasses();
            QTest::qWait(100);
        }
        QCOMPARE(desk.pan_queries, 0);
        QTest::mouseRelease(desk.Key(keypad_ids::kRight), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(desk.Camera().Moving(), QStringLiteral("none"), kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(desk.pan_queries, 1, kWaitMs);
    }

    // A recalled preset is shown until the next motion.
    void a_recalled_preset_is_shown_until_the_next_motion() {
        Desk desk(Way::Serial);
        QTRY_VERIFY_WITH_TIMEOUT(desk.links_open, kWaitMs);
        desk.station.SendTo(kCamera, PresetCommand{PresetCommand::Action::Recall, 3});
        QCOMPARE(desk.Line(), QStringLiteral("preset 3"));
        desk.TimePasses();
        QTRY_COMPARE_WITH_TIMEOUT(desk.pan_queries, 1, kWaitMs);
        QCOMPARE(desk.Line(), QStringLiteral("preset 3"));
        desk.Hold(keypad_ids::kLeft, 0.2);
        QVERIFY(!desk.Line().startsWith(QStringLiteral("preset")));
    }

    // Every camera commanded is asked, not only the keypad's: the one it drove before goes on
    // being asked, less often, and a remote client sees where each points.
    void a_camera_driven_before_is_still_asked() {
        constexpr int kOther = 5;
        Desk desk(Way::Serial);
        QTRY_VERIFY_WITH_TIMEOUT(desk.links_open, kWaitMs);
        desk.Hold(keypad_ids::kRight, 1.0);
        desk.station.SelectDevice(kOther);
        desk.Hold(keypad_ids::kLeft, 0.5, kOther);
        const int asked_before = desk.pan_queries_of[kCamera];
        for (int period = 0; period < 6; ++period) {
            desk.TimePasses();
            QTest::qWait(20);
        }
        QVERIFY(desk.pan_queries_of[kCamera] > asked_before);
        const std::map<int, PositionWatch::Known> known = desk.station.KnownPositions();
        for (const int camera : {kCamera, kOther}) {
            QVERIFY2(known.contains(camera), qPrintable(QString::number(camera)));
            const std::optional<double> pan = known.at(camera).position.pan;
            QVERIFY(pan && std::abs(*pan - desk.Camera(camera).Pose().pan) < 1.0);
        }
        // Cameras never commanded are never asked.
        QCOMPARE(desk.pan_queries_of.size(), std::size_t{2});
    }

    // A camera on a one-way line is asked once after the operator's command and never again
    // until it is picked anew.
    void a_mute_camera_is_asked_once_data() { ways_data(); }
    void a_mute_camera_is_asked_once() {
        QFETCH(int, way);
        Desk desk(static_cast<Way>(way), true);
        QTRY_VERIFY_WITH_TIMEOUT(desk.links_open, kWaitMs);
        desk.Hold(keypad_ids::kRight, 0.5);
        for (int period = 0; period < 6; ++period) {
            desk.TimePasses();
            QTest::qWait(20);
        }
        QCOMPARE(desk.pan_queries, 1);
        QCOMPARE(desk.Line(), QString());
        desk.station.SelectDevice(kCamera);
        desk.station.SendTo(kCamera, PresetCommand{PresetCommand::Action::Recall, 1});
        desk.TimePasses();
        QTRY_COMPARE_WITH_TIMEOUT(desk.pan_queries, 2, kWaitMs);
    }
};

QTEST_MAIN(TestPositionWithKeypad)
#include "test_position_with_keypad.moc"
