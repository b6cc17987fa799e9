// The keypad program killed while a camera moves (SIGKILL: a crash, the power gone) leaves the
// camera moving, as nothing can stop a one-way Pelco-D camera from a dead process; its next
// start stops it before anything else, and says so on the wire. The keypad runs as the real
// program, driven through its remote control; the camera is a virtual one on loopback UDP. The
// camera holds the keypad's listening port, so each start opens "Settings connect error (4)",
// which nobody reads here: the stop must not wait for the box.
#include <QTemporaryDir>
#include <QTest>

#include "support/keypad_on_settings.h"
#include "support/loopback_udp.h"
#include "virtual_cameras.h"

namespace {

constexpr int kWaitMs = 10000;

// Every camera at the camera's loopback port.
void AtLoopbackPort(QSettings& raw, quint16 camera_port) {
    raw.setValue("Settings/IPPort", camera_port);
    for (const char* name : {"IPAddress", "IPAddress2", "IPAddress3", "IPAddress4", "IPAddress5",
                             "IPAddress6", "IPAddress7", "IPAddress8"}) {
        raw.setValue(QStringLiteral("Settings/") + QLatin1String(name), "127.0.0.1");
    }
}

}  // namespace

class TestMotionRecord : public QObject {
    Q_OBJECT

private slots:
    void a_killed_keypad_stops_at_its_next_start_what_it_left_moving() {
        const quint16 camera_port = FreeUdpPort();
        CameraOptions options;
        options.line = CameraOptions::Line::Udp;
        options.udp_address = QHostAddress::LocalHost;
        options.udp_port = camera_port;
        VirtualCameras cameras(options);
        QVERIFY(cameras.Error().isEmpty());
        const auto camera_moves = [&cameras] {
            cameras.Bus().Tick();
            return cameras.Bus().Camera(1)->Moving() != QLatin1String("none");
        };
        QTemporaryDir home;

        {
            KeypadOnSettings keypad(home.path(), KeypadOnSettings::FreePort(),
                                    [&](QSettings& raw) { AtLoopbackPort(raw, camera_port); });
            // Pressed until the camera turns: the keypad opens its links after its first paint.
            QVERIFY(QTest::qWaitFor([&] { return keypad.Press(1, "left") && camera_moves(); },
                                    kWaitMs));
            QTRY_VERIFY_WITH_TIMEOUT(keypad.RecordsMotion(1), kWaitMs);
            keypad.Kill();
        }
        // Nothing stops a one-way camera from a dead process.
        QTest::qWait(300);
        QVERIFY(camera_moves());

        KeypadOnSettings next(home.path(), KeypadOnSettings::FreePort(),
                              [&](QSettings& raw) { AtLoopbackPort(raw, camera_port); });
        QVERIFY2(QTest::qWaitFor([&] { return !camera_moves(); }, kWaitMs),
                 qPrintable(next.Wire()));
        QTRY_VERIFY_WITH_TIMEOUT(
            next.Wire().contains(
                QStringLiteral("camera 1 was left moving when the keypad last ended: its stop "
                               "goes first")),
            kWaitMs);
    }
};

QTEST_GUILESS_MAIN(TestMotionRecord)
#include "test_motion_record.moc"
