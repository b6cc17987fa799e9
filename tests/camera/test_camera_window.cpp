// The cameras' window wakes only while something moves: its animation timer rests once every
// camera is still, starts again with the next frame applied, and runs while any camera (shown
// or not) moves, travels to a preset or scans. The shown camera's tally lamp frames its view.
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>

#include "camera_tally.h"
#include "camera_window.h"
#include "pelco/motion_frames.h"
#include "pelco/pelco_d.h"
#include "scene_view.h"

namespace {

QByteArray Bytes(const CommandFrame& frame) {
    return QByteArray(reinterpret_cast<const char*>(frame.data()), qsizetype(frame.size()));
}

CommandFrame GoToPreset(std::uint8_t address, std::uint8_t preset) {
    return BuildCommandFrame(address, 0x00, pelco_d::kGoToPreset, 0x00, preset);
}

// Cameras 1 and 2 on the real clock, camera 1 shown.
struct CameraDesk {
    CameraDesk() { window.show(); }
    void Send(const QByteArray& bytes) {
        bus.Receive(
            {reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size())});
    }
    // Camera 1 as it stands now.
    CameraPose Pose() {
        bus.Tick();
        return bus.Camera(1)->Pose();
    }
    CameraBus bus{{1, 2}, SteadyClockFromNow()};
    CameraWindow window{bus, QStringLiteral("test")};
};

}  // namespace

class TestCameraWindow : public QObject {
    Q_OBJECT

private slots:
    // steps: what the line brings, a step once the last has tilted camera 1 by 15°; moves:
    // whether the timer must still run a few ticks after the last. A camera that moves is then
    // stopped, and the timer rests again.
    void the_timer_runs_only_while_a_camera_moves_data() {
        QTest::addColumn<QList<QByteArray>>("steps");
        QTest::addColumn<bool>("moves");
        QTest::newRow("shown camera pans")
            << QList{Bytes(BuildMotionFrame(Motion::Right, 1, 50))} << true;
        QTest::newRow("other camera tilts")
            << QList{Bytes(BuildMotionFrame(Motion::Down, 2, 50))} << true;
        QTest::newRow("auto scan")
            << QList{Bytes(GoToPreset(1, reserved_presets::kAutoScanStart))} << true;
        // Stored where it stands, tilted away at 60°/s, then called back at the same speed.
        QTest::newRow("travel to a preset")
            << QList{Bytes(BuildCommandFrame(1, 0x00, pelco_d::kSetPreset, 0x00, 5)) +
                         Bytes(BuildMotionFrame(Motion::Down, 1, 100)),
                     Bytes(BuildStopFrame(1)) + Bytes(GoToPreset(1, 5))}
            << true;
        QTest::newRow("AUX on, nothing moves")
            << QList{Bytes(BuildCommandFrame(1, 0x00, pelco_d::kSetAux, 0x00, 1))} << false;
    }
    void the_timer_runs_only_while_a_camera_moves() {
        QFETCH(QList<QByteArray>, steps);
        QFETCH(bool, moves);
        CameraDesk desk;
        QTRY_VERIFY(!desk.window.IsAnimating());

        for (qsizetype step = 0; step < steps.size(); ++step) {
            if (step > 0) {
                // The next step comes once the last has tilted camera 1 well away, so that its
                // travel back outlasts the ticks checked below.
                QTRY_VERIFY(desk.Pose().tilt >= 15.0);
            }
            desk.Send(steps[step]);
            QVERIFY(desk.window.IsAnimating());
        }
        if (!moves) {
            QTRY_VERIFY(!desk.window.IsAnimating());
            return;
        }
        // Still running a few ticks later: that it goes on is seen only over time.
        QTest::qWait(4 * CameraWindow::kFrameIntervalMs);
        QVERIFY(desk.window.IsAnimating());
        desk.Send(Bytes(BuildStopFrame(1)) + Bytes(BuildStopFrame(2)));
        QTRY_VERIFY(!desk.window.IsAnimating());
    }

    // An ONVIF camera's moves reach its bus as commands, not frames: they wake the window too,
    // and show in its log.
    void a_command_applied_whole_wakes_the_timer() {
        CameraDesk desk;
        QTRY_VERIFY(!desk.window.IsAnimating());
        Drive right;
        right.pan = Speed(1, 2);
        desk.bus.ApplyCommand(1, right, DriveAxes::PanTilt);
        QVERIFY(desk.window.IsAnimating());
        QTest::qWait(4 * CameraWindow::kFrameIntervalMs);
        QVERIFY(desk.window.IsAnimating());
        desk.bus.ApplyCommand(1, Drive{}, DriveAxes::PanTilt);
        QTRY_VERIFY(!desk.window.IsAnimating());
        QVERIFY(desk.window.findChild<QPlainTextEdit*>()->toPlainText().contains(
            QLatin1String(CommandName(CameraCommand{right}))));
    }

    // Display 2 on program, display 1 on preview, display 7 for no camera here: the view of the
    // camera shown is framed red or green, and its word shown; a problem of the listener is told
    // under the view until a good packet.
    void the_shown_cameras_lamp_frames_its_view() {
        CameraDesk desk;
        CameraTally tally(desk.bus.Addresses());
        desk.window.FollowTally(tally);
        const auto corner = [&desk] {
            return desk.window.findChild<SceneView*>()->grab().toImage().pixelColor(2, 100);
        };
        QCOMPARE(desk.window.ShownTally(), Tally::None);
        const QColor unlit = corner();
        tally.HearTally({{2, false, Tally::Program, {}},
                         {1, false, Tally::Preview, {}},
                         {7, false, Tally::Program, {}}});
        QCOMPARE(desk.window.ShownTally(), Tally::Preview);
        QVERIFY(corner().green() > 150 && corner().red() < 60);
        desk.window.ShowAddress(2);
        QCOMPARE(desk.window.ShownTally(), Tally::Program);
        QVERIFY(corner().red() > 150 && corner().green() < 60);
        tally.HearTally({{2, false, Tally::None, {}}});
        QCOMPARE(corner(), unlit);

        tally.NoteTallyProblem(QStringLiteral("cannot listen on UDP port 8900: taken"));
        const auto told = [&desk](const QString& text) {
            for (const QLabel* label : desk.window.findChildren<QLabel*>()) {
                if (label->isVisible() && label->text().contains(text)) {
                    return true;
                }
            }
            return false;
        };
        QVERIFY(told(QStringLiteral("Tally: cannot listen")));
        tally.TallyProblemOver();
        QVERIFY(!told(QStringLiteral("Tally:")));
    }
};

QTEST_MAIN(TestCameraWindow)
#include "test_camera_window.moc"
