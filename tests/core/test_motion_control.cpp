// Press reports to motion frames: one frame per press, a stop on every release, and the speed.
#include <QTest>

#include "motion_control.h"
#include "support/recording_dispatcher.h"

namespace {

struct Fixture {
    KeypadState state;
    EventLog log;
    RecordingDispatcher dispatcher{log};
    MotionControl motion{state, dispatcher};
};

}  // namespace

class TestMotionControl : public QObject {
    Q_OBJECT

private slots:
    void captions_name_motion_codes_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("code");
        const std::pair<const char*, int> table[] = {
            {"Left", 0x001},     {"Right", 0x002},     {"Up", 0x004},
            {"Down", 0x008},     {"LeftUp", 0x010},    {"RightUp", 0x020},
            {"LeftDown", 0x040}, {"RightDown", 0x080}, {"ZoomTele", 0x100},
            {"ZoomWide", 0x200}, {"FocusFar", 0x400},  {"FocusNear", 0x800},
            {"left", 0},         {"About", 0},         {"Выход", 0},
            {"Настроить", 0},    {"Left ", 0},         {"", 0}};
        for (const auto& [caption, code] : table) {
            QTest::newRow(caption) << QString::fromUtf8(caption) << code;
        }
    }

    void captions_name_motion_codes() {
        QFETCH(QString, caption);
        QFETCH(int, code);
        QCOMPARE(MotionCodeForCaption(caption), code);
    }

    void press_hold_and_release() {
        Fixture f;
        for (int report = 0; report < 10; ++report) {
            f.motion.MotionPressed(kLeftCode);
        }
        f.motion.SendStop();
        QCOMPARE(f.log.events, QStringList({"FF 01 00 04 1F 00 24", "FF 01 00 00 00 00 01"}));
        QCOMPARE(f.state.last_motion, std::uint8_t{0});

        // After a stop the same motion goes out again.
        f.motion.MotionPressed(kLeftCode);
        QCOMPARE(f.log.events.size(), 3);
    }

    void another_motion_while_held_then_one_stop() {
        Fixture f;
        f.motion.MotionPressed(kLeftCode);
        f.motion.MotionPressed(kRightCode);
        QCOMPARE(f.state.last_motion, std::uint8_t{2});
        f.motion.SendStop();
        f.motion.SendStop();  // a release with nothing moving still stops
        QCOMPARE(f.log.events, QStringList({"FF 01 00 04 1F 00 24", "FF 01 00 02 1F 00 22",
                                            "FF 01 00 00 00 00 01", "FF 01 00 00 00 00 01"}));
    }

    // A link failure can open a message box while the key is held; the key then loses its press
    // and the stop goes out from inside the motion's own send.
    void stop_during_the_motion_send_is_not_undone() {
        Fixture f;
        f.dispatcher.after_dispatch = [&f] {
            f.dispatcher.after_dispatch = nullptr;
            f.motion.SendStop();
        };
        f.motion.MotionPressed(kLeftCode);
        QCOMPARE(f.state.last_motion, std::uint8_t{0});
        f.motion.MotionPressed(kLeftCode);
        QCOMPARE(f.log.events.size(), 3);
    }

    void codes_outside_the_table_send_nothing() {
        Fixture f;
        f.motion.MotionPressed(kLeftCode);
        for (int code : {0, 0x003, 0x1000, -1}) {
            f.motion.MotionPressed(code);
        }
        QCOMPARE(f.log.events.size(), 1);
        QCOMPARE(f.state.last_motion, std::uint8_t{1});
    }

    void zoom_and_focus_ignore_the_speed() {
        Fixture f;
        f.state.keypad_speed = 100;
        f.motion.MotionPressed(kZoomTeleCode);
        f.state.keypad_speed = 1;
        f.motion.SendStop();
        f.motion.MotionPressed(kZoomTeleCode);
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
