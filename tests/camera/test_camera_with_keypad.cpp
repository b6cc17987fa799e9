// The keypad and the virtual cameras end to end, over a real pseudo-terminal: what the operator
// does on the offscreen keypad is what the camera does.
#include <QTemporaryDir>
#include <QTest>

#include "keypad/keypad_ids.h"
#include "keypad/keypad_window.h"
#include "support/recording_links.h"
#include "virtual_cameras.h"
#include "widgets/icon_button.h"

namespace {

constexpr int kWaitMs = 10000;

// Cameras 1-8 on a pty, and a keypad whose serial link alone opens it, speaking the protocol of
// the given index.
struct Desk {
    explicit Desk(int protocol = 0) {
        station.settings = DefaultSettings();
        station.settings.Protocol = protocol;
        station.settings.FlagCom = 1;
        station.settings.FlagLan = 0;
        station.settings.BaudRate = 9600;
        station.settings.ComDevice = cameras.Line().DevicePath();
        DeriveWorkingCopies(station.settings);
        station.ApplySavedSettings();
        keypad = std::make_unique<KeypadWindow>(station, store);
        keypad->show();
    }
    static CameraOptions PtyLine() {
        CameraOptions options;
        options.line = CameraOptions::Line::Pty;
        return options;
    }
    // Camera 1 as it stands now: the cameras are moved on to the present first.
    const CameraModel& Camera() {
        cameras.Bus().Tick();
        return *cameras.Bus().Camera(1);
    }
    IconButton* Key(int id) { return FindControl<IconButton>(*keypad, id); }

    VirtualCameras cameras{PtyLine()};
    QTemporaryDir dir;
    SettingsStore store{dir.filePath("Talvero.conf")};
    EventLog log;
    RecordingMessages messages{log};
    RecordingPause pause{log};
    Station station{messages, pause};
    std::unique_ptr<KeypadWindow> keypad;
};

}  // namespace

class TestCameraWithKeypad : public QObject {
    Q_OBJECT

private slots:
    // Left held for a moment turns the camera left at the keypad's speed; the release stops it.
    // The cameras detect the protocol, as many domes do.
    void left_held_and_released_turns_the_camera_and_stops_it_data() {
        QTest::addColumn<int>("protocol");
        QTest::newRow("Pelco D") << 0;
        QTest::newRow("Pelco P") << 1;
    }
    void left_held_and_released_turns_the_camera_and_stops_it() {
        QFETCH(int, protocol);
        Desk desk(protocol);
        QVERIFY(desk.cameras.Error().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(desk.station.SerialIsOpen(), kWaitMs);
        QTest::mousePress(desk.Key(keypad_ids::kLeft), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(desk.Camera().Moving(), QStringLiteral("left"), kWaitMs);
        QTest::qWait(300);
        QTest::mouseRelease(desk.Key(keypad_ids::kLeft), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(desk.Camera().Moving(), QStringLiteral("none"), kWaitMs);
        const double pan = desk.Camera().Pose().pan;
        // About 15°/s at the start speed, for about 0.3 s.
        QVERIFY2(pan < 358.0 && pan > 340.0, qPrintable(QString::number(pan)));
        QTest::qWait(200);
        QCOMPARE(desk.Camera().Pose().pan, pan);

        // The camera says nothing back, so the keypad's reader has nothing to take or relay.
        QCOMPARE(desk.station.SerialBuffer().Count(), std::size_t{0});
        QCOMPARE(desk.log.events.filter(QStringLiteral("error")), QStringList{});
    }

    // A preset stored, the camera moved away, the preset recalled: the camera comes back to the
    // same pan, tilt and zoom.
    void a_preset_stored_and_recalled_comes_back() {
        Desk desk;
        QTRY_VERIFY_WITH_TIMEOUT(desk.station.SerialIsOpen(), kWaitMs);
        const auto hold = [&](int key, int ms) {
            QTest::mousePress(desk.Key(key), Qt::LeftButton);
            QTest::qWait(ms);
            QTest::mouseRelease(desk.Key(key), Qt::LeftButton);
        };
        hold(keypad_ids::kRightDown, 300);
        hold(keypad_ids::kZoomTele, 300);
        desk.station.keypad.preset_number = 7;
        desk.station.Commands().SendSetPreset();
        QTRY_VERIFY_WITH_TIMEOUT(desk.Camera().Preset(7).has_value(), kWaitMs);
        const CameraPose stored = *desk.Camera().Preset(7);
        QVERIFY(stored.pan > 0 && stored.tilt > 0 && stored.zoom > 1);

        hold(keypad_ids::kLeftUp, 400);
        hold(keypad_ids::kZoomWide, 300);
        desk.station.Commands().SendGoToPreset();
        QTRY_COMPARE_WITH_TIMEOUT(desk.Camera().Mode(), CameraMode::Preset, kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(desk.Camera().Mode(), CameraMode::Idle, kWaitMs);
        const CameraPose recalled = desk.Camera().Pose();
        QVERIFY(qAbs(recalled.pan - stored.pan) < 1e-9);
        QVERIFY(qAbs(recalled.tilt - stored.tilt) < 1e-9);
        QVERIFY(qAbs(recalled.zoom - stored.zoom) < 1e-9);
    }
};

QTEST_MAIN(TestCameraWithKeypad)
#include "test_camera_with_keypad.moc"
