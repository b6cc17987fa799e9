// The cameras' window wakes only while something moves: its animation timer rests once every
// camera is still, starts again with the next frame applied, and runs while any camera (shown
// or not) moves, travels to a preset or scans.
#include <QElapsedTimer>
#include <QTest>

#include "camera_window.h"
#include "protocol/motion_frames.h"
#include "protocol/pelco_d.h"

namespace {

QByteArray Bytes(const CommandFrame& frame) {
    return QByteArray(reinterpret_cast<const char*>(frame.data()), qsizetype(frame.size()));
}

CommandFrame GoToPreset(std::uint8_t address, std::uint8_t preset) {
    return BuildCommandFrame(address, 0x00, pelco_d::kGoToPreset, 0x00, preset);
}

// Cameras 1 and 2 on the real clock, camera 1 shown.
struct CameraDesk {
    CameraDesk() {
        clock.start();
        window.show();
    }
    void Send(const QByteArray& bytes) {
        bus.Receive(
            {reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size())});
    }
    QElapsedTimer clock;
    CameraBus bus{{1, 2}, [this] { return double(clock.nsecsElapsed()) / 1e9; }};
    CameraWindow window{bus, QStringLiteral("test")};
};

}  // namespace

class TestCameraWindow : public QObject {
    Q_OBJECT

private slots:
    // steps: what the line brings, a step every 400 ms; moves: whether the timer must still run
    // a few ticks after the last. A camera that moves is then stopped, and the timer rests again.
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
                QTest::qWait(400);
            }
            desk.Send(steps[step]);
            QVERIFY(desk.window.IsAnimating());
        }
        QTest::qWait(4 * CameraWindow::kFrameIntervalMs);
        QCOMPARE(desk.window.IsAnimating(), moves);

        if (moves) {
            desk.Send(Bytes(BuildStopFrame(1)) + Bytes(BuildStopFrame(2)));
            QTRY_VERIFY(!desk.window.IsAnimating());
        }
    }
};

QTEST_MAIN(TestCameraWindow)
#include "test_camera_window.moc"
