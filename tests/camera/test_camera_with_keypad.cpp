// The keypad and the virtual cameras end to end, over a real pseudo-terminal: what the operator
// does on the offscreen keypad is what the camera does. The cameras run on a clock the test
// moves, so how far they turn does not depend on how fast the machine is.
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "keypad/keypad_ids.h"
#include "keypad/keypad_window.h"
#include "station.h"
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
    // The key pressed, held while the cameras' clock moves on by the given time once the camera
    // has acted on the press, and let go; returns once the camera has acted on the release.
    void Hold(int key, double held_seconds) {
        QSignalSpy applied(&cameras.Bus(), &CameraBus::FrameApplied);
        QTest::mousePress(Key(key), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(applied.size(), 1, kWaitMs);
        seconds += held_seconds;
        QTest::mouseRelease(Key(key), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(applied.size(), 2, kWaitMs);
    }

    // The cameras' clock, in seconds: it moves only when the test moves it.
    double seconds = 0.0;
    VirtualCameras cameras{PtyLine(), [this] { return seconds; }};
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
        desk.seconds += 0.3;
        QTest::mouseRelease(desk.Key(keypad_ids::kLeft), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(desk.Camera().Moving(), QStringLiteral("none"), kWaitMs);
        const double pan = desk.Camera().Pose().pan;
        // The start speed is 0x1F (about 14.4°/s), held for 0.3 s on the cameras' clock.
        QCOMPARE(pan, 360.0 - 0.3 * DegreesPerSecond(0x1F, true));
        desk.seconds += 0.2;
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
        desk.Hold(keypad_ids::kRightDown, 0.3);
        desk.Hold(keypad_ids::kZoomTele, 0.3);
        desk.station.keypad.preset_number = 7;
        desk.station.Commands().SendSetPreset();
        QTRY_VERIFY_WITH_TIMEOUT(desk.Camera().Preset(7).has_value(), kWaitMs);
        const CameraPose stored = *desk.Camera().Preset(7);
        QVERIFY(stored.pan > 0 && stored.tilt > 0 && stored.zoom > 1);

        desk.Hold(keypad_ids::kLeftUp, 0.4);
        desk.Hold(keypad_ids::kZoomWide, 0.3);
        QVERIFY(desk.Camera().Pose() != stored);
        desk.station.Commands().SendGoToPreset();
        QTRY_COMPARE_WITH_TIMEOUT(desk.Camera().Mode(), CameraMode::Preset, kWaitMs);
        // Far longer than any travel takes.
        desk.seconds += 60.0;
        QCOMPARE(desk.Camera().Mode(), CameraMode::Idle);
        const CameraPose recalled = desk.Camera().Pose();
        QVERIFY(qAbs(recalled.pan - stored.pan) < 1e-9);
        QVERIFY(qAbs(recalled.tilt - stored.tilt) < 1e-9);
        QVERIFY(qAbs(recalled.zoom - stored.zoom) < 1e-9);
    }
};

QTEST_MAIN(TestCameraWithKeypad)
#include "test_camera_with_keypad.moc"
