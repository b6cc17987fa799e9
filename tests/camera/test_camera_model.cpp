// The camera model: frames in, state out, over simulated time.
//
// Frames are written as the Pelco D Protocol Manual (Pelco TF-0002, version 2 revision 1, 2003)
// lays them out: sync FF, address, command 1, command 2, data 1, data 2, checksum (bytes 2 to 6
// summed modulo 256, by hand); the reserved presets are the keypad's own conventions.
#include <QTest>

#include "camera_model.h"
#include "support/frame_hex.h"

Q_DECLARE_METATYPE(CameraModel)

namespace {

CommandFrame Frame(const char* hex) {
    const QByteArray bytes = Wire(hex);
    CommandFrame frame{};
    std::copy_n(bytes.begin(), frame.size(), frame.begin());
    return frame;
}

// Frames for address 1.
const char* const kStop = "FF 01 00 00 00 00 01";
const char* const kLeftAt31 = "FF 01 00 04 1F 00 24";  // pan left, speed 0x1F
const char* const kRightAt63 = "FF 01 00 02 3F 00 42";
const char* const kRightTurbo = "FF 01 00 02 40 00 43";
const char* const kUpAt63 = "FF 01 00 08 00 3F 48";
const char* const kDownAt63 = "FF 01 00 10 00 3F 50";
const char* const kZoomTele = "FF 01 00 20 00 00 21";
const char* const kZoomWide = "FF 01 00 40 00 00 41";
const char* const kFocusFar = "FF 01 00 80 00 00 81";

const char* GoToPreset(int n) {
    static QByteArray text;
    text = QStringLiteral("FF 01 00 07 00 %1 %2")
               .arg(n, 2, 16, QLatin1Char('0'))
               .arg((1 + 7 + n) & 0xFF, 2, 16, QLatin1Char('0'))
               .toLatin1();
    return text.constData();
}

// The model after the frames, each followed by the given seconds.
struct Step {
    const char* frame;
    double seconds;
};
CameraModel After(std::initializer_list<Step> steps) {
    CameraModel camera;
    for (const Step& step : steps) {
        if (step.frame != nullptr) {
            camera.Apply(Frame(step.frame));
        }
        camera.Advance(step.seconds);
    }
    return camera;
}

}  // namespace

class TestCameraModel : public QObject {
    Q_OBJECT

private slots:
    void speed_curve() {
        QCOMPARE(DegreesPerSecond(0x00, true), 0.0);
        QCOMPARE(DegreesPerSecond(0x01, true), 0.5);
        QCOMPARE(DegreesPerSecond(0x3F, true), 60.0);
        QCOMPARE(DegreesPerSecond(0x40, true), 120.0);  // turbo, on pan
        QCOMPARE(DegreesPerSecond(0x40, false), 60.0);
        QVERIFY(DegreesPerSecond(0x1F, true) > 14.0 && DegreesPerSecond(0x1F, true) < 16.0);
    }

    void motion_data() {
        QTest::addColumn<CameraModel>("camera");
        QTest::addColumn<double>("pan");
        QTest::addColumn<double>("tilt");
        QTest::addColumn<QString>("moving");
        // 60°/s for 2 s, then nothing moves after the stop.
        QTest::newRow("right, then stop")
            << After({{kRightAt63, 2.0}, {kStop, 5.0}}) << 120.0 << 0.0 << "none";
        QTest::newRow("pan wraps past north")
            << After({{kLeftAt31, 1.0}}) << 360.0 - DegreesPerSecond(0x1F, true) << 0.0 << "left";
        QTest::newRow("turbo") << After({{kRightTurbo, 1.0}}) << 120.0 << 0.0 << "right";
        QTest::newRow("tilt stops at straight down")
            << After({{kDownAt63, 3.0}}) << 0.0 << 90.0 << "none";
        QTest::newRow("tilt stops at the horizon")
            << After({{kDownAt63, 0.5}, {kUpAt63, 2.0}}) << 0.0 << 0.0 << "none";
        QTest::newRow("down-left diagonal")
            << After({{"FF 01 00 14 3F 3F 93", 0.5}}) << 330.0 << 30.0 << "left-down";
    }
    void motion() {
        QFETCH(CameraModel, camera);
        QFETCH(double, pan);
        QFETCH(double, tilt);
        QFETCH(QString, moving);
        QVERIFY2(qAbs(camera.Pose().pan - pan) < 1e-6,
                 qPrintable(QString::number(camera.Pose().pan)));
        QVERIFY2(qAbs(camera.Pose().tilt - tilt) < 1e-6,
                 qPrintable(QString::number(camera.Pose().tilt)));
        QCOMPARE(camera.Moving(), moving);
    }

    void a_stop_stops_zoom_and_focus_too() {
        CameraModel camera = After({{kZoomTele, 1.0}, {kStop, 0.0}});
        const double zoom = camera.Pose().zoom;
        QVERIFY(zoom > 1.5);
        camera.Apply(Frame(kFocusFar));
        camera.Advance(0.5);
        const double focus = camera.Focus();
        QVERIFY(focus > 0.5);
        camera.Apply(Frame(kStop));
        camera.Advance(2.0);
        QCOMPARE(camera.Pose().zoom, zoom);
        QCOMPARE(camera.Focus(), focus);
    }

    void zoom_runs_1x_to_30x_in_five_seconds() {
        QCOMPARE(After({{kZoomTele, 10.0}}).Pose().zoom, 30.0);
        QVERIFY(qAbs(After({{kZoomTele, 2.5}}).Pose().zoom - std::sqrt(30.0)) < 1e-6);
        QCOMPARE(After({{kZoomTele, 10.0}, {kZoomWide, 10.0}}).Pose().zoom, 1.0);
    }

    // A preset keeps pan, tilt and zoom; recalling it travels there at full speed.
    void preset_store_and_recall() {
        CameraModel camera =
            After({{kRightAt63, 1.0}, {kDownAt63, 0.5}, {kZoomTele, 1.0}, {kStop, 0.0}});
        const CameraPose stored = camera.Pose();
        camera.Apply(Frame("FF 01 00 03 00 05 09"));  // set preset 5
        QCOMPARE(camera.Preset(5), std::optional<CameraPose>(stored));
        camera.Apply(Frame(kLeftAt31));
        camera.Advance(4.0);
        camera.Apply(Frame(kStop));
        camera.Apply(Frame("FF 01 00 07 00 05 0D"));  // go to preset 5
        QCOMPARE(camera.Mode(), CameraMode::Preset);
        QCOMPARE(camera.Moving(), QStringLiteral("right"));
        camera.Advance(0.1);
        QVERIFY(!(camera.Pose() == stored));  // travelling, not a jump
        camera.Advance(5.0);
        QCOMPARE(camera.Pose(), stored);
        QCOMPARE(camera.Mode(), CameraMode::Idle);

        camera.Apply(Frame("FF 01 00 05 00 05 0B"));  // clear preset 5
        QVERIFY(!camera.Preset(5));
        camera.Apply(Frame(kLeftAt31));
        camera.Advance(1.0);
        camera.Apply(Frame("FF 01 00 07 00 05 0D"));  // nothing stored: nothing happens
        QCOMPARE(camera.Mode(), CameraMode::Idle);
    }

    void auto_scan_at_three_speeds_data() {
        QTest::addColumn<int>("speed_preset");
        QTest::addColumn<double>("degrees_per_second");
        QTest::newRow("71") << 71 << 10.0;
        QTest::newRow("72") << 72 << 20.0;
        QTest::newRow("73") << 73 << 40.0;
    }
    void auto_scan_at_three_speeds() {
        QFETCH(int, speed_preset);
        QFETCH(double, degrees_per_second);
        CameraModel camera;
        camera.Apply(Frame(GoToPreset(speed_preset)));
        camera.Apply(Frame(GoToPreset(97)));
        QCOMPARE(camera.Mode(), CameraMode::Scan);
        camera.Advance(2.0);
        QVERIFY(qAbs(camera.Pose().pan - 2 * degrees_per_second) < 1e-6);
        camera.Apply(Frame(GoToPreset(96)));
        QCOMPARE(camera.Mode(), CameraMode::Idle);
        camera.Advance(2.0);
        QVERIFY(qAbs(camera.Pose().pan - 2 * degrees_per_second) < 1e-6);
    }

    // Left limit at 10°, right limit at 50°; auto pan at 40°/s swings between them.
    void auto_pan_between_the_limits() {
        CameraModel camera;
        camera.Apply(Frame(kRightAt63));
        camera.Advance(10.0 / 60.0);
        camera.Apply(Frame("FF 01 00 03 00 5C 60"));  // set preset 92: left limit
        camera.Apply(Frame(kRightAt63));
        camera.Advance(40.0 / 60.0);
        camera.Apply(Frame("FF 01 00 03 00 5D 61"));  // set preset 93: right limit
        QVERIFY(qAbs(*camera.LeftLimit() - 10.0) < 1e-6);
        QVERIFY(qAbs(*camera.RightLimit() - 50.0) < 1e-6);
        camera.Apply(Frame(GoToPreset(77)));
        camera.Apply(Frame(GoToPreset(99)));
        QCOMPARE(camera.Mode(), CameraMode::Pan);
        double lowest = 360.0;
        double highest = 0.0;
        for (int step = 0; step < 400; ++step) {
            camera.Advance(0.01);
            lowest = std::min(lowest, camera.Pose().pan);
            highest = std::max(highest, camera.Pose().pan);
        }
        QVERIFY2(lowest > 9.9 && lowest < 11.0, qPrintable(QString::number(lowest)));
        QVERIFY2(highest < 50.1 && highest > 49.0, qPrintable(QString::number(highest)));
    }

    void aux_outputs() {
        CameraModel camera;
        camera.Apply(Frame("FF 01 00 09 00 03 0D"));  // set aux 3
        camera.Apply(Frame("FF 01 00 09 00 08 12"));  // set aux 8
        QCOMPARE(camera.AuxOn(), (std::vector<int>{3, 8}));
        camera.Apply(Frame("FF 01 00 0B 00 03 0F"));  // clear aux 3
        QCOMPARE(camera.AuxOn(), std::vector<int>{8});
        // AUX numbers the camera does not have switch nothing, and are not "the last AUX".
        camera.Apply(Frame("FF 01 00 09 00 09 13"));  // set aux 9
        camera.Apply(Frame("FF 01 00 09 00 FF 09"));  // set aux 255
        camera.Apply(Frame("FF 01 00 0B 00 00 0C"));  // clear aux 0
        QCOMPARE(camera.AuxOn(), std::vector<int>{8});
        // 90 and 91 follow the AUX command for an output it has that came last: here aux 3.
        camera.Apply(Frame(GoToPreset(90)));
        QCOMPARE(camera.AuxOn(), (std::vector<int>{3, 8}));
        camera.Apply(Frame("FF 01 00 0B 00 C8 D4"));  // clear aux 200
        camera.Apply(Frame(GoToPreset(91)));
        QCOMPARE(camera.AuxOn(), std::vector<int>{8});
    }

    // Go to preset 95 opens the menu and closes it again; up and down move its cursor, and the
    // head does not move meanwhile.
    void menu() {
        CameraModel camera;
        camera.Apply(Frame(GoToPreset(95)));
        QVERIFY(camera.MenuOpen());
        camera.Apply(Frame(kDownAt63));
        camera.Apply(Frame(kStop));
        camera.Apply(Frame(kDownAt63));
        camera.Apply(Frame(kUpAt63));
        camera.Advance(1.0);
        QCOMPARE(camera.MenuCursor(), 1);
        QCOMPARE(camera.Pose(), CameraPose{});
        camera.Apply(Frame(GoToPreset(95)));
        QVERIFY(!camera.MenuOpen());
    }

    // Go to preset 92 resets the camera: it stops and goes home.
    void reset_goes_home() {
        CameraModel camera = After({{kRightAt63, 1.0}, {kZoomTele, 1.0}, {kStop, 0.0}});
        camera.Apply(Frame(GoToPreset(92)));
        camera.Advance(10.0);
        QCOMPARE(camera.Pose(), CameraPose{});
    }

    // Frames the camera does not understand change nothing.
    void unknown_commands_change_nothing() {
        CameraModel camera = After({{kRightAt63, 0.5}});
        const CameraPose pose = camera.Pose();
        camera.Apply(Frame("FF 01 00 0F 00 00 10"));  // remote reset: not simulated
        camera.Apply(Frame("FF 01 08 07 00 05 15"));  // extended with command 1 set
        QCOMPARE(camera.Moving(), QStringLiteral("right"));
        QCOMPARE(camera.Pose(), pose);
    }
};

QTEST_GUILESS_MAIN(TestCameraModel)
#include "test_camera_model.moc"
