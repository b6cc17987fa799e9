// Gamepad readings to frames on a loopback link: deadzone, curve and cap, one frame per change,
// controls that were held when their pad appeared, buttons, cameras, disconnects, and merging
// changes at a slow serial line rate.
//
// Known answers: the command bits and checksum rule of the Pelco D Protocol Manual (Pelco
// TF-0002, version 2 revision 1, 2003); each checksum summed by hand. The speed bytes are worked
// out by hand from the documented settings (deadzone, curve exponent, cap).
#include <chrono>

#include <QSerialPort>
#include <QTest>

#include "gamepad_control.h"
#include "pad_readings.h"
#include "stick_speed.h"
#include "support/frame_hex.h"
#include "support/keypad_desk.h"
#include "support/pty_pair.h"

Q_DECLARE_METATYPE(PadReading)

using namespace std::chrono_literals;
using B = PadButton;

namespace {

constexpr const char* kStop = "FF 01 00 00 00 00 01";
constexpr const char* kRightFull = "FF 01 00 02 3F 00 42";

// One pad on a station that sends to a loopback listener. Each reading is flushed a tenth of a
// second after the one before, far apart for any link.
struct Pad {
    explicit Pad(const GamepadSettings& with = DefaultGamepadSettings()) : settings(with) {
        desk.station.OpenLinks(LinkUse::SendOnly);
    }
    QStringList Feed(const PadReading& reading, int pad = 1) {
        control.Update(pad, reading);
        now += 100ms;
        control.Flush(now);
        return desk.Frames();
    }

    KeypadDesk desk;
    GamepadSettings settings;
    GamepadControl control{desk.station, settings};
    GamepadControl::Clock::time_point now{};
};

}  // namespace

class TestGamepadControl : public QObject {
    Q_OBJECT

private slots:
    void stick_speeds_data() {
        QTest::addColumn<double>("deflection");
        QTest::addColumn<int>("deadzone");
        QTest::addColumn<double>("curve");
        QTest::addColumn<int>("cap");
        QTest::addColumn<int>("speed");
        QTest::newRow("centre") << 0.0 << 15 << 2.0 << 63 << 0;
        QTest::newRow("at the deadzone's edge") << 0.15 << 15 << 2.0 << 63 << 0;
        QTest::newRow("just past it: the slowest") << 0.16 << 15 << 2.0 << 63 << 1;
        // (0.5 - 0.15) / 0.85 = 0.412; squared 0.170; times 63: 10.7.
        QTest::newRow("half, squared") << 0.5 << 15 << 2.0 << 63 << 11;
        QTest::newRow("half, linear") << 0.5 << 15 << 1.0 << 63 << 26;
        QTest::newRow("half, to the left") << -0.5 << 15 << 2.0 << 63 << -11;
        QTest::newRow("full") << 1.0 << 15 << 2.0 << 63 << 63;
        QTest::newRow("full under a cap") << 1.0 << 15 << 2.0 << 0x20 << 0x20;
        QTest::newRow("no deadzone, quarter") << 0.25 << 0 << 2.0 << 63 << 4;
    }

    void stick_speeds() {
        QFETCH(double, deflection);
        QFETCH(int, deadzone);
        QFETCH(double, curve);
        QFETCH(int, cap);
        QFETCH(int, speed);
        GamepadSettings settings;
        settings.deadzone_percent = deadzone;
        settings.curve = curve;
        settings.speed_cap = cap;
        QCOMPARE(StickSpeed(deflection, settings), speed);
    }

    // A frame only when the direction or a speed byte changes; the centre sends one stop.
    void stick_sends_on_change_and_one_stop() {
        Pad p;
        QCOMPARE(p.Feed(Stick(0.1, -0.12)), QStringList());  // inside the deadzone
        QCOMPARE(p.Feed(Stick(1.0, 0)), QStringList({kRightFull}));
        QCOMPARE(p.Feed(Stick(0.999, 0.05)), QStringList({kRightFull}));  // same bytes
        QCOMPARE(p.Feed(Stick(0.5, 0)).last(), "FF 01 00 02 0B 00 0E");
        QCOMPARE(p.Feed(Stick(-1.0, 1.0)).last(), "FF 01 00 0C 3F 3F 8B");
        QCOMPARE(p.Feed(Centre()).last(), kStop);
        QCOMPARE(p.Feed(Stick(0.05, 0)).size(), 4);
        QCOMPARE(p.Feed(Centre()).size(), 4);
    }

    void settings_shape_the_frames_data() {
        QTest::addColumn<int>("cap");
        QTest::addColumn<bool>("invert_tilt");
        QTest::addColumn<PadReading>("reading");
        QTest::addColumn<QString>("frame");
        QTest::newRow("cap 0x20") << 0x20 << false << Stick(1.0, 0) << "FF 01 00 02 20 00 23";
        QTest::newRow("forward tilts up")
            << 0x3F << false << Stick(0, 1.0) << "FF 01 00 08 00 3F 48";
        QTest::newRow("inverted: forward tilts down")
            << 0x3F << true << Stick(0, 1.0) << "FF 01 00 10 00 3F 50";
    }

    void settings_shape_the_frames() {
        QFETCH(int, cap);
        QFETCH(bool, invert_tilt);
        QFETCH(PadReading, reading);
        QFETCH(QString, frame);
        GamepadSettings settings = DefaultGamepadSettings();
        settings.speed_cap = cap;
        settings.invert_tilt = invert_tilt;
        Pad p(settings);
        p.Feed(Centre());
        QCOMPARE(p.Feed(reading), QStringList({frame}));
    }

    void zoom_and_focus_data() {
        QTest::addColumn<PadReading>("reading");
        QTest::addColumn<QString>("frame");
        PadReading trigger_right;
        trigger_right.Axis(PadAxis::RightTrigger) = 1.0;
        PadReading trigger_left;
        trigger_left.Axis(PadAxis::LeftTrigger) = 0.6;
        PadReading right_stick_back;
        right_stick_back.Axis(PadAxis::RightY) = -0.9;
        PadReading pan_and_zoom = Stick(1.0, 0);
        pan_and_zoom.Axis(PadAxis::RightY) = 1.0;
        QTest::newRow("right trigger: tele") << trigger_right << "FF 01 00 20 00 00 21";
        QTest::newRow("left trigger: wide") << trigger_left << "FF 01 00 40 00 00 41";
        QTest::newRow("right stick back: wide") << right_stick_back << "FF 01 00 40 00 00 41";
        QTest::newRow("pan and zoom in one frame") << pan_and_zoom << "FF 01 00 22 3F 00 62";
        QTest::newRow("left shoulder: near") << Held({B::LeftShoulder}) << "FF 01 01 00 00 00 02";
        QTest::newRow("right shoulder: far") << Held({B::RightShoulder}) << "FF 01 00 80 00 00 81";
    }

    void zoom_and_focus() {
        QFETCH(PadReading, reading);
        QFETCH(QString, frame);
        Pad p;
        p.Feed(Centre());
        QCOMPARE(p.Feed(reading), QStringList({frame}));
        QCOMPARE(p.Feed(Centre()), QStringList({frame, kStop}));
    }

    // Presets on a press, set with Back held; Start is the menu; a remapped button.
    void buttons_send_their_commands() {
        GamepadSettings settings = DefaultGamepadSettings();
        settings.ActionOf(B::X) = {PadAction::Kind::Preset, 200};
        Pad p(settings);
        p.Feed(Centre());
        p.Feed(Held({B::A}));
        p.Feed(Held({B::A}));  // still held: nothing more
        p.Feed(Centre());
        p.Feed(Held({B::Back}));
        p.Feed(Held({B::Back, B::B}));
        p.Feed(Centre());
        p.Feed(Held({B::Start}));
        p.Feed(Centre());
        QCOMPARE(p.Feed(Held({B::X})),
                 QStringList({"FF 01 00 07 00 01 09", "FF 01 00 03 00 02 06",
                              "FF 01 00 07 00 5F 67", "FF 01 00 07 00 C8 D0"}));
    }

    // Nothing held at the moment a pad appears acts until it has been let go once.
    void controls_held_when_the_pad_appears_wait_for_rest() {
        Pad p;
        PadReading at_start = Stick(1.0, 0, {B::A, B::DpadRight});
        at_start.Axis(PadAxis::RightTrigger) = 1.0;
        QCOMPARE(p.Feed(at_start), QStringList());
        QCOMPARE(p.Feed(at_start), QStringList());
        QCOMPARE(p.desk.station.keypad.current_address, std::uint8_t{1});
        QCOMPARE(p.Feed(Centre()), QStringList());
        QCOMPARE(p.Feed(Stick(1.0, 0)), QStringList({kRightFull}));
        QCOMPARE(p.Feed(Stick(1.0, 0, {B::A})), QStringList({kRightFull, "FF 01 00 07 00 01 09"}));
    }

    // The camera left behind stops; the stick, still held, drives the new one.
    void changing_camera_while_moving() {
        Pad p;
        p.Feed(Centre());
        p.Feed(Stick(1.0, 0));
        p.Feed(Stick(1.0, 0, {B::DpadRight}));
        QCOMPARE(p.desk.station.keypad.current_address, std::uint8_t{2});
        QCOMPARE(p.desk.Frames(), QStringList({kRightFull, kStop, "FF 02 00 02 3F 00 43"}));
        p.Feed(Centre());
        p.Feed(Held({B::DpadLeft}));
        p.Feed(Centre());
        p.Feed(Held({B::DpadLeft}));
        QCOMPARE(p.desk.station.keypad.current_address, std::uint8_t{64});
    }

    void a_pad_that_goes_away_or_a_control_that_ends_stops_its_camera() {
        {
            Pad p;
            p.Feed(Centre());
            p.Feed(Stick(1.0, 0));
            p.control.Remove(1);
            p.now += 100ms;
            p.control.Flush(p.now);
            QCOMPARE(p.desk.Frames(), QStringList({kRightFull, kStop}));
        }
        {
            KeypadDesk desk;
            desk.station.OpenLinks(LinkUse::SendOnly);
            const GamepadSettings settings = DefaultGamepadSettings();
            {
                GamepadControl control(desk.station, settings);
                control.Update(1, Centre());
                control.Update(1, Stick(0, -1.0));
                control.Flush({});
            }
            QCOMPARE(desk.Frames(), QStringList({"FF 01 00 10 00 3F 50", kStop}));
        }
    }

    // The pad whose drive changed last is the one that drives.
    void two_pads() {
        Pad p;
        p.Feed(Centre(), 1);
        p.Feed(Centre(), 2);
        p.Feed(Stick(1.0, 0), 1);
        QCOMPARE(p.Feed(Stick(0, 1.0), 2).last(), "FF 01 00 08 00 3F 48");
        QCOMPARE(p.Feed(Centre(), 2).last(), kStop);
    }

    // At 2400 bit/s a frame holds the line for 29.2 ms and the settle pause for 30 more: changes
    // that come sooner wait, merged, and the newest goes out once the line is free.
    void changes_faster_than_the_line_are_merged() {
        PtyPair pty;
        QVERIFY(pty.Start());
        QSerialPort device;
        device.setPortName(pty.PeerEnd());
        QVERIFY(device.open(QIODevice::ReadOnly));
        KeypadDesk desk([&pty](Settings& settings) {
            settings.FlagCom = 1;
            settings.FlagLan = 0;
            settings.BaudRate = 2400;
            settings.ComDevice = pty.LinkEnd();
        });
        desk.station.OpenLinks(LinkUse::SendOnly);
        QVERIFY(desk.station.SerialIsOpen());
        const GamepadSettings settings = DefaultGamepadSettings();
        GamepadControl control(desk.station, settings);
        const GamepadControl::Clock::time_point start{};
        const auto at = [&](std::chrono::milliseconds time, const PadReading& reading) {
            control.Update(1, reading);
            control.Flush(start + time);
        };
        // The pad's clock is the test's; each frame sent is let through the line before the
        // pad's next reading, as the real clock would (the line's writer would otherwise merge
        // what the pad itself should have).
        QByteArray received;
        const auto line_carried = [&](qsizetype bytes) {
            return QTest::qWaitFor([&] {
                received += device.readAll();
                return received.size() >= bytes;
            });
        };
        at(0ms, Centre());
        at(1ms, Stick(1.0, 0));  // sent
        QVERIFY(line_carried(7));
        at(11ms, Stick(0.5, 0));  // merged
        at(21ms, Stick(-1.0, 0));
        at(31ms, Stick(-0.5, 0));
        at(59ms, Stick(0, 1.0));  // 58 ms after the first: still too soon
        at(61ms, Stick(0, 1.0));  // sent, the newest
        QVERIFY(line_carried(14));
        at(62ms, Centre());  // merged until the line is free
        at(100ms, Centre());
        at(121ms, Centre());  // sent
        at(200ms, Centre());
        QVERIFY(line_carried(21));
        // Every write had finished before the wait; a little longer shows there is no more.
        device.waitForReadyRead(50);
        received += device.readAll();
        QCOMPARE(received, Wire("FF 01 00 02 3F 00 42"
                                "FF 01 00 08 00 3F 48"
                                "FF 01 00 00 00 00 01"));
    }
};

QTEST_MAIN(TestGamepadControl)
#include "test_gamepad_control.moc"
