// Held motions to commands: one motion per hold, a stop on every release, and the speed.
#include <QTest>

#include "motion_control.h"
#include "support/recording_sinks.h"

namespace {

struct Fixture {
    KeypadState state;
    EventLog log;
    RecordingSink sink{log};
    MotionControl motion{state, sink};
};

}  // namespace

class TestMotionControl : public QObject {
    Q_OBJECT

private slots:
    void press_hold_and_release() {
        Fixture f;
        for (int report = 0; report < 10; ++report) {
            f.motion.SendMotion(Motion::Left);
        }
        f.motion.SendStop();
        QCOMPARE(f.log.events, QStringList({"FF 01 00 04 1F 00 24", "FF 01 00 00 00 00 01"}));
        QVERIFY(!f.state.last_motion);

        // After a stop the same motion goes out again.
        f.motion.SendMotion(Motion::Left);
        QCOMPARE(f.log.events.size(), 3);
    }

    void another_motion_while_held_then_one_stop() {
        Fixture f;
        f.motion.SendMotion(Motion::Left);
        f.motion.SendMotion(Motion::Right);
        QCOMPARE(f.state.last_motion, std::optional<Motion>(Motion::Right));
        f.motion.SendStop();
        f.motion.SendStop();  // a release with nothing moving still stops
        QCOMPARE(f.log.events, QStringList({"FF 01 00 04 1F 00 24", "FF 01 00 02 1F 00 22",
                                            "FF 01 00 00 00 00 01", "FF 01 00 00 00 00 01"}));
    }

    // A link failure can open a message box while the key is held; the key then loses its press
    // and the stop goes out from inside the motion's own send.
    void stop_during_the_motion_send_is_not_undone() {
        Fixture f;
        f.sink.after_send = [&f] {
            f.sink.after_send = nullptr;
            f.motion.SendStop();
        };
        f.motion.SendMotion(Motion::Left);
        QVERIFY(!f.state.last_motion);
        f.motion.SendMotion(Motion::Left);
        QCOMPARE(f.log.events.size(), 3);
    }

    void zoom_and_focus_ignore_the_speed() {
        Fixture f;
        f.state.keypad_speed = 100;
        f.motion.SendMotion(Motion::ZoomTele);
        f.state.keypad_speed = 1;
        f.motion.SendStop();
        f.motion.SendMotion(Motion::ZoomTele);
        QCOMPARE(f.log.events[0], f.log.events[2]);
    }

    void slider_position_to_speed() {
        QCOMPARE(KeypadSpeedForPosition(0), 100);
        QCOMPARE(KeypadSpeedForPosition(1), 99);
        QCOMPARE(KeypadSpeedForPosition(51), 49);
        QCOMPARE(KeypadSpeedForPosition(98), 2);
        QCOMPARE(KeypadSpeedForPosition(99), 1);
        QCOMPARE(KeypadSpeedForPosition(100), 1);
    }
};

QTEST_GUILESS_MAIN(TestMotionControl)
#include "test_motion_control.moc"
